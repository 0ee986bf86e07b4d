#include "platform/gbk.h"

#include <cstring>

const char* InternGbkLiteral(const char* utf8, std::size_t length)
{
    std::string gbk = Utf8ToGbk(std::string_view(utf8, length));
    // Kept until exit on purpose: literals may be used by destructors of other statics.
    char* kept = new char[gbk.size() + 1];
    std::memcpy(kept, gbk.data(), gbk.size());
    kept[gbk.size()] = 0;
    return kept;
}
