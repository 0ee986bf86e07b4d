// Formatting a typical message with two officer arguments, in messages per second; the same
// message after a block switch each time, to show what reloading a block costs.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "datakit/message_asm.h"
#include "platform/gbk.h"
#include "world/cities.h"
#include "world/messages.h"
#include "world/officers.h"
#include "world/world.h"

namespace {

// A notice of the kind the commands show: two officers, a property of each, a condition.
constexpr const char* SOURCE = R"(
@18040
{o1.name}向{o2.name}进言：“{o2.city.name}的百姓
{if o2.city.loyalty < 50}{open}怨声载道{close}{else}{open}尚且安定{close}
，兵力{o1.soldiers}人，还请主公定夺。”{end}
@18041
{end}
)";

// The assembled blocks, filled by Prepare before it installs the reader that copies from them.
std::vector<uint8_t> g_block0;
std::vector<uint8_t> g_block18;
std::vector<uint8_t> g_block19;

// Serves a block from memory and answers its size in bytes. An unknown block, or one larger than
// capacity, gives -1 and leaves dest untouched.
int32_t ReadBenchBlock(uint32_t block, uint8_t* dest, uint32_t capacity)
{
    const std::vector<uint8_t>* source = block == 0    ? &g_block0
                                         : block == 18 ? &g_block18
                                         : block == 19 ? &g_block19
                                                       : nullptr;
    if (source == nullptr || source->size() > capacity) return -1;
    std::memcpy(dest, source->data(), source->size());
    return static_cast<int32_t>(source->size());
}

void Prepare()
{
    std::vector<std::string> errors;
    AssembleMessageBlock("@0\n{end}", 0, true, &g_block0, &errors);
    AssembleMessageBlock(SOURCE, 18, true, &g_block18, &errors);
    AssembleMessageBlock("@19000\n{end}", 19, true, &g_block19, &errors);
    SetMessageBlockReader(ReadBenchBlock);
    ResetMessageEngine();
    ResetWorld();
    // The profile table counts from 0 and officer numbers from 1, so entries 11 and 33 name
    // officers 12 and 34, the two the messages are formatted with. They are filled in after
    // ResetWorld so that the reset cannot undo them.
    std::strcpy(g_officerProfiles[11].name, "张平"_gbk);
    std::strcpy(g_officerProfiles[33].name, "李青"_gbk);
    SetOfficerSoldiers(12, 3000);
    SetOfficerCity(34, 5);
    // City 5 is where officer 34 serves; a loyalty of 70 fails the message's test for less than
    // 50, so the else text is the one formatted.
    SetCityLoyalty(5, 70);
}

void BM_FormatTwoOfficerMessage(benchmark::State& state)
{
    Prepare();
    for (auto _ : state) benchmark::DoNotOptimize(FormatMessageTwoOfficers(18040, 12, 34));
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(std::to_string(std::strlen(FormatMessageTwoOfficers(18040, 12, 34))) + " bytes");
}
BENCHMARK(BM_FormatTwoOfficerMessage);

void BM_FormatAfterBlockSwitch(benchmark::State& state)
{
    Prepare();
    for (auto _ : state) {
        // Message 19000 lies in block 19 and 18040 in block 18, so each round asks for both blocks
        // in turn. The time also holds the formatting of this empty message, not the reloading
        // alone.
        FormatMessageText(19000);
        benchmark::DoNotOptimize(FormatMessageTwoOfficers(18040, 12, 34));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormatAfterBlockSwitch);

}  // namespace
