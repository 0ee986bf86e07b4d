/*
 * Translates game messages between byte-code and an editable text source, in both directions. Both
 * paths meet in a Message, a flat list of Items: the assembler parses source lines into Items and
 * encodes them, and the disassembler decodes bytes into Items and prints them. The assembler also
 * decodes its own output and refuses a message that does not come back equal, so parser, encoder
 * and decoder must change together. The name tables serve printer and parser alike. Blocks built
 * from a folder of sources are finally joined into one pack file.
 */
#include "datakit/message_asm.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "datakit/pack_writer.h"
#include "platform/gbk.h"
#include "platform/support.h"
#include "world/messages.h"
#include "world/script_vocab.h"

namespace {

// ---- The structure of a message ---------------------------------------------------------------

struct Operand;
// The types are recursive: an Operand holds Args, an Arg holds an Expr, and an Expr holds Operands
// again. The vectors in between make this possible with forward declarations.
struct Condition;

// Parts joined by a code byte and an operator byte: expressions (3) and condition chains (6).
template <typename Part>
struct Joined {
    // There is one operator fewer than there are parts, and ops[i - 1] stands between parts[i - 1]
    // and parts[i]. Encoder and printer index ops on that basis without a check.
    std::vector<Part> parts;
    std::vector<uint8_t> ops;  // between parts
    // The defaulted comparisons of these structs carry the assembler's read-back check. A new
    // field must be filled alike by CodeParser and Decoder, or sound messages will be refused.
    bool operator==(const Joined&) const = default;
};
using Expr = Joined<Operand>;
using Chain = Joined<Condition>;

// The fields that do not belong to the kind keep their defaults, so that two arguments with the
// same meaning compare equal.
struct Arg {
    char kind = 'e';  // as GetMessageBuiltinArgs / GetMessageActionOperands: e o c f m
    std::vector<Expr> expr;  // one for 'e'
    uint8_t first = MESSAGE_CODE_PRINT;  // 'o' 'c' 'f': the two bytes
    uint8_t variable = 0;
    uint32_t number = 0;  // 'm'
    bool operator==(const Arg&) const = default;
};

// The kind follows from the first bytes. A LITERAL stands as its own characters and a ZERO as one
// byte that can start no other operand. The rest begin with the print code and a variable byte,
// followed by property bytes for ID_VAR and by arguments for BUILTIN.
enum class OperandKind : uint8_t { LITERAL, ZERO, ID_VAR, VALUE_VAR, BUILTIN, SYSTEM, RAW_VAR };

struct Operand {
    OperandKind kind = OperandKind::LITERAL;
    std::string literal;  // the bytes as they stand: digits, or '%' and digits
    uint8_t byte = 0;  // the variable byte, or the byte of a ZERO operand
    std::vector<uint8_t> properties;
    std::vector<Arg> args;
    bool operator==(const Operand&) const = default;
};

// A condition without a comparison is just expression a; op and c then stay at their defaults.
struct Condition {
    Expr a;
    bool compares = false;
    uint8_t op = 0;
    Expr c;
    bool operator==(const Condition&) const = default;
};

// STOP is a single word code, while WORD and IF are a doubled word code and a code byte. ASSIGN
// and ASSIGN_RAW share the letter M and differ in whether the print code follows it.
enum class ItemKind : uint8_t {
    TEXT,
    WORD,
    IF,
    STOP,
    CALL,
    JUMP,
    ACTION,
    ASSIGN,
    ASSIGN_RAW,
    RESULT,
    SKIP,
    STATEMENT,
    PRINT
};

// Items do not nest. The body of an IF follows it as ordinary items between an open and a close
// word, and nothing here checks that these are balanced.
struct Item {
    ItemKind kind = ItemKind::TEXT;
    std::vector<uint8_t> bytes;  // TEXT
    uint8_t code = 0;  // WORD x, ACTION sub-op, ASSIGN variable, ASSIGN_RAW byte, STATEMENT letter
    uint32_t number = 0;  // CALL, JUMP
    Chain chain;  // IF
    Expr expr;  // ASSIGN RESULT SKIP PRINT
    std::vector<Arg> args;  // ACTION
    bool operator==(const Item&) const = default;
};

using Message = std::vector<Item>;

// Takes an int so that the -1 Peek returns at the end of the data counts as no digit.
bool IsDigit(int c) { return c >= '0' && c <= '9'; }

enum class IdKind { OFFICER, CITY, FORCE };

// Tests adjoining ranges of the variable byte, each ending where the next begins. When it returns
// false, *kind is left untouched.
bool IdKindOf(uint32_t v, IdKind* kind)
{
    if (v >= MESSAGE_VAR_OFFICER && v < MESSAGE_VAR_CITY)
        *kind = IdKind::OFFICER;
    else if (v >= MESSAGE_VAR_CITY && v < MESSAGE_VAR_FORCE)
        *kind = IdKind::CITY;
    else if (v >= MESSAGE_VAR_FORCE && v < MESSAGE_VAR_NUMBER)
        *kind = IdKind::FORCE;
    else
        return false;
    return true;
}

// The property codes that go on to another id, as the interpreter reads them (an advisor is
// taken to exist: the bytes after it are written for that case).
bool ChainsTo(IdKind kind, uint32_t code, IdKind* next)
{
    // kind is a copy, so callers may pass the address of that same variable as next, as the
    // decoder, the printer and the parser do. When the property leads to no further id, next keeps
    // its value.
    switch (kind) {
        case IdKind::OFFICER:
            if (code == OFFICER_PROP_CITY)
                *next = IdKind::CITY;
            else if (code == OFFICER_PROP_FORCE)
                *next = IdKind::FORCE;
            else
                return false;
            return true;
        case IdKind::CITY:
            if (code != CITY_PROP_OWNER) return false;
            *next = IdKind::FORCE;
            return true;
        case IdKind::FORCE:
            if (code != FORCE_PROP_RULER && code != FORCE_PROP_ADVISOR) return false;
            *next = IdKind::OFFICER;
            return true;
    }
    return false;
}

// The first range runs over the number, text and callback variables, which adjoin; the results lie
// apart and need a range of their own.
bool IsValueVariable(uint32_t v)
{
    return (v >= MESSAGE_VAR_NUMBER && v < MESSAGE_VAR_CALLBACK + MESSAGE_CALLBACKS) ||
           (v >= MESSAGE_VAR_RESULT && v < MESSAGE_VAR_RESULT + MESSAGE_RESULTS);
}

// ---- Names ----------------------------------------------------------------------------------

struct Named {
    uint32_t code;
    const char* name;
};

// The tables are read both ways, by code when printing and by name when parsing, so neither may
// repeat within one table. The same code may mean different things per table: 100 is "status" for
// an officer and "population" for a city.
constexpr Named OFFICER_PROPERTIES[] = {
    {100, "status"},
    {101, "stamina"},
    {102, "loyalty"},
    {103, "war"},
    {104, "intelligence"},
    {105, "politics"},
    {106, "charisma"},
    {107, "soldiers"},
    {108, "training"},
    {109, "morale"},
    {110, "fame"},
    {111, "experience"},
    {112, "faithfulness"},
    {113, "ambition"},
    {114, "calmness"},
    {115, "bravery"},
    {116, "age"},
    {117, "person"},
    {118, "parent"},
    {119, "governor"},
    {120, "female"},
    {121, "male"},
    {122, "emperor"},
    {123, "mark"},
    {OFFICER_PROP_CITY, "city"},
    {OFFICER_PROP_FORCE, "force"},
    {OFFICER_PROP_NAME, "name"},
    {OFFICER_PROP_BLANK, "blank"},
};
constexpr Named CITY_PROPERTIES[] = {
    {100, "population"},
    {101, "loyalty"},
    {102, "agriculture"},
    {103, "flood_control"},
    {104, "commerce"},
    {105, "defences"},
    {106, "reserve_morale"},
    {107, "reserve_training"},
    {108, "plague"},
    {109, "locusts"},
    {110, "flood"},
    {111, "typhoon"},
    {112, "good_harvest"},
    {113, "bad_harvest"},
    {CITY_PROP_NAME, "name"},
    {CITY_PROP_NAME_2, "name_alt"},
    {CITY_PROP_OWNER, "owner"},
};
constexpr Named FORCE_PROPERTIES[] = {
    {FORCE_PROP_GOLD, "gold"}, {FORCE_PROP_FOOD, "food"},     {FORCE_PROP_RULER, "ruler"},
    {FORCE_PROP_FAME, "fame"}, {FORCE_PROP_CITIES, "cities"}, {FORCE_PROP_ADVISOR, "advisor"},
};
// Every code listed here needs an argument layout from GetMessageBuiltinArgs, because the parser
// walks that layout as soon as it meets the name. The same holds for ACTIONS and
// GetMessageActionOperands.
constexpr Named BUILTINS[] = {
    {BUILTIN_CHANCE, "chance"},
    {BUILTIN_RANDOM, "random"},
    {BUILTIN_COMPATIBILITY, "compatibility"},
    {BUILTIN_PARENT_CHILD, "parent_child"},
    {BUILTIN_SIBLINGS, "siblings"},
    {BUILTIN_KINSMEN, "kinsmen"},
    {BUILTIN_FORCE_SOLDIERS, "force_soldiers"},
    {BUILTIN_ARCH_ENEMY, "arch_enemy"},
    {BUILTIN_HOSTILITY, "hostility"},
    {BUILTIN_ALLIED, "allied"},
    {BUILTIN_WAR_FIRST, "war_first"},
    {BUILTIN_WAR_SECOND, "war_second"},
    {BUILTIN_PERSON, "person"},
    {BUILTIN_ASK, "ask"},
    {BUILTIN_CONNECTED, "connected"},
    {BUILTIN_PLAYER_FORCE, "player_force"},
    {BUILTIN_EVENT_FLAG, "event_flag"},
    {BUILTIN_OWNS_ITEM, "owns_item"},
    {BUILTIN_MONTH_DRAW, "month_draw"},
    {BUILTIN_PLANTED_AGENT, "planted_agent"},
    {BUILTIN_ADJACENT, "adjacent"},
};
constexpr Named SYSTEM_VALUES[] = {
    {SYSTEM_SCENARIO, "scenario"},
    {SYSTEM_YEAR, "year"},
    {SYSTEM_SEASON, "season"},
    {SYSTEM_MONTH, "month"},
};
constexpr Named ACTIONS[] = {
    {ACTION_MUSIC, "music"},
    {ACTION_RESTORE_MUSIC, "restore_music"},
    {ACTION_PAUSE, "pause"},
    {ACTION_NOTICE, "notice"},
    {ACTION_CONFIRM, "confirm"},
    {ACTION_SAY_AT, "say_at"},
    {ACTION_SAY, "say"},
    {ACTION_CLEAR_TEXT, "clear_text"},
    {ACTION_OPEN_SPEECH, "open_speech"},
    {ACTION_OPEN_SPEECH_AT, "open_speech_at"},
    {ACTION_SPEAK, "speak"},
    {ACTION_CLOSE_WINDOW, "close_window"},
    {ACTION_SET_FLAG, "set_flag"},
    {ACTION_SHOW_PICTURE, "show_picture"},
    {ACTION_CLOSE_PICTURE, "close_picture"},
    {ACTION_NOTICE_AT, "notice_at"},
    {ACTION_SHOW_ITEM, "show_item"},
    {ACTION_CLOSE_ITEM, "close_item"},
};
// The "if" word is absent because it carries a condition chain and is parsed and printed in a form
// of its own.
constexpr Named WORDS[] = {
    {MESSAGE_WORD_END, "end"},   {MESSAGE_WORD_OPEN, "open"},     {MESSAGE_WORD_CLOSE, "close"},
    {MESSAGE_WORD_ELSE, "else"}, {MESSAGE_WORD_ELSEIF, "elseif"},
};
constexpr Named OPERATORS[] = {{'+', "+"}, {'-', "-"}, {'*', "*"}, {'/', "/"}, {'%', "%"}};
// The byte codes for <= and >= are the brace characters. The source spells them with two signs
// because the first '}' on a line closes a code, so a brace inside it would cut it short.
constexpr Named COMPARISONS[] = {{'!', "!="}, {'<', "<"}, {'=', "="}, {'>', ">"}, {'{', "<="}, {'}', ">="}};
constexpr Named CHAIN_OPERATORS[] = {{'&', "&"}, {'|', "|"}};

// Gives nullptr for a code without a name; callers then print a numeric form that the parser can
// read back.
template <size_t N>
const char* NameOf(const Named (&table)[N], uint32_t code)
{
    for (const Named& n : table) {
        if (n.code == code) return n.name;
    }
    return nullptr;
}

template <size_t N>
std::optional<uint32_t> CodeOf(const Named (&table)[N], std::string_view name)
{
    for (const Named& n : table) {
        if (name == n.name) return n.code;
    }
    return std::nullopt;
}

// The span points into the constant tables, so it stays valid for the whole run.
std::span<const Named> PropertiesOf(IdKind kind)
{
    switch (kind) {
        case IdKind::OFFICER: return OFFICER_PROPERTIES;
        case IdKind::CITY: return CITY_PROPERTIES;
        case IdKind::FORCE: return FORCE_PROPERTIES;
    }
    return {};
}

// Inverse of VariableByName. Most families count from 1, so the third officer byte is o3, but
// results count from 0, so the first is r0. A byte outside the named ranges prints as v and its
// own value.
std::string VariableName(uint32_t v)
{
    auto name = [](const char* prefix, uint32_t n) { return prefix + std::to_string(n); };
    if (v >= MESSAGE_VAR_OFFICER && v < MESSAGE_VAR_CITY) return name("o", v - MESSAGE_VAR_OFFICER + 1);
    if (v >= MESSAGE_VAR_CITY && v < MESSAGE_VAR_FORCE) return name("c", v - MESSAGE_VAR_CITY + 1);
    if (v >= MESSAGE_VAR_FORCE && v < MESSAGE_VAR_NUMBER) return name("f", v - MESSAGE_VAR_FORCE + 1);
    if (v >= MESSAGE_VAR_NUMBER && v < MESSAGE_VAR_TEXT) return name("n", v - MESSAGE_VAR_NUMBER + 1);
    if (v >= MESSAGE_VAR_TEXT && v < MESSAGE_VAR_CALLBACK) return name("t", v - MESSAGE_VAR_TEXT + 1);
    if (v >= MESSAGE_VAR_CALLBACK && v < MESSAGE_VAR_CALLBACK + MESSAGE_CALLBACKS)
        return name("cb", v - MESSAGE_VAR_CALLBACK + 1);
    if (v >= MESSAGE_VAR_RESULT && v < MESSAGE_VAR_RESULT + MESSAGE_RESULTS) return name("r", v - MESSAGE_VAR_RESULT);
    return name("v", v);
}

// The variable byte of a name like o3 or r0; nullopt when it is none.
std::optional<uint32_t> VariableByName(std::string_view name)
{
    struct Prefix {
        const char* text;
        uint32_t first;
        uint32_t lowest;
        uint32_t count;
    };
    // "cb" has to come before "c". The first prefix that matches decides, and with "c" first the
    // rest of "cb1" would be "b1", which is no number and ends the search with nullopt.
    constexpr Prefix PREFIXES[] = {
        {"cb", MESSAGE_VAR_CALLBACK, 1, MESSAGE_CALLBACKS}, {"o", MESSAGE_VAR_OFFICER, 1, 19},
        {"c", MESSAGE_VAR_CITY, 1, MESSAGE_CITY_VARS},      {"f", MESSAGE_VAR_FORCE, 1, MESSAGE_FORCE_VARS},
        {"n", MESSAGE_VAR_NUMBER, 1, MESSAGE_NUMBER_VARS},  {"t", MESSAGE_VAR_TEXT, 1, MESSAGE_TEXT_VARS},
        {"r", MESSAGE_VAR_RESULT, 0, MESSAGE_RESULTS},      {"v", 0, 0, 256},
    };
    for (const Prefix& p : PREFIXES) {
        size_t len = std::strlen(p.text);
        if (name.size() <= len || name.substr(0, len) != p.text) continue;
        std::string_view digits = name.substr(len);
        // Three digits at most keep stoul far from overflow, and the next test refuses leading
        // zeros such as o03.
        if (!std::all_of(digits.begin(), digits.end(), IsDigit) || digits.size() > 3) return std::nullopt;
        if (digits.size() > 1 && digits[0] == '0') return std::nullopt;
        uint32_t n = static_cast<uint32_t>(std::stoul(std::string(digits)));
        if (n < p.lowest || n >= p.lowest + p.count) return std::nullopt;
        // For o3 this is the first officer byte + 3 - 1; for r0 it is the first result byte
        // itself.
        return p.first + n - p.lowest;
    }
    return std::nullopt;
}

// ---- Bytes ----------------------------------------------------------------------------------

void EncodeExpr(const Expr& expr, std::vector<uint8_t>& out);

// Neither a count nor separators are written. The reader knows from the layout of the built-in or
// action how many arguments follow and of which kind, so args must match that layout in number and
// order.
void EncodeArgs(const std::vector<Arg>& args, std::vector<uint8_t>& out)
{
    for (const Arg& arg : args) {
        if (arg.kind == 'e') {
            EncodeExpr(arg.expr.front(), out);
        } else if (arg.kind == 'm') {
            out.push_back(static_cast<uint8_t>(arg.number & 0xFF));
            out.push_back(static_cast<uint8_t>(arg.number >> 8));
        } else {
            out.push_back(arg.first);
            out.push_back(arg.variable);
        }
    }
}

void EncodeOperand(const Operand& op, std::vector<uint8_t>& out)
{
    switch (op.kind) {
        case OperandKind::LITERAL: out.insert(out.end(), op.literal.begin(), op.literal.end()); return;
        case OperandKind::ZERO: out.push_back(op.byte); return;
        // The remaining kinds share one form. Properties and arguments are empty for the kinds
        // that do not use them, so both steps can run for all.
        default: break;
    }
    out.push_back(MESSAGE_CODE_PRINT);
    out.push_back(op.byte);
    out.insert(out.end(), op.properties.begin(), op.properties.end());
    EncodeArgs(op.args, out);
}

// Writes the first part, then code, operator and part for each further one. The expression 1 + 2
// becomes the four bytes '1', 3, '+', '2'. A joined list without parts writes nothing.
template <typename Part, typename EncodePart>
void EncodeJoined(const Joined<Part>& joined, uint8_t code, std::vector<uint8_t>& out, EncodePart encodePart)
{
    for (size_t i = 0; i < joined.parts.size(); ++i) {
        if (i > 0) {
            out.push_back(code);
            out.push_back(joined.ops[i - 1]);
        }
        encodePart(joined.parts[i], out);
    }
}

void EncodeExpr(const Expr& expr, std::vector<uint8_t>& out)
{
    EncodeJoined(expr, MESSAGE_CODE_EXPRESSION, out, EncodeOperand);
}

// An expression alone and a comparison start alike; only the condition code after the first
// expression tells the reader that an operator and a second expression follow.
void EncodeCondition(const Condition& c, std::vector<uint8_t>& out)
{
    EncodeExpr(c.a, out);
    if (c.compares) {
        out.push_back(MESSAGE_CODE_CONDITION);
        out.push_back(c.op);
        EncodeExpr(c.c, out);
    }
}

void EncodeChain(const Chain& chain, std::vector<uint8_t>& out)
{
    EncodeJoined(chain, MESSAGE_CODE_CHAIN, out, EncodeCondition);
}

void EncodeStatement(uint8_t letter, std::vector<uint8_t>& out)
{
    out.push_back(MESSAGE_CODE_STATEMENT);
    out.push_back(letter);
}

void EncodeItem(const Item& item, std::vector<uint8_t>& out)
{
    switch (item.kind) {
        case ItemKind::TEXT: out.insert(out.end(), item.bytes.begin(), item.bytes.end()); break;
        case ItemKind::WORD: out.insert(out.end(), {MESSAGE_CODE_WORD, MESSAGE_CODE_WORD, item.code}); break;
        case ItemKind::IF:
            out.insert(out.end(), {MESSAGE_CODE_WORD, MESSAGE_CODE_WORD, MESSAGE_WORD_IF});
            EncodeChain(item.chain, out);
            break;
        // One word code reads back as a stop only if the next byte is not another one. In
        // {stop}{end} three word codes meet, and the decoder takes the first two as the start of a
        // word; the read-back check then refuses the message.
        case ItemKind::STOP: out.push_back(MESSAGE_CODE_WORD); break;
        case ItemKind::CALL:
        case ItemKind::JUMP:
            EncodeStatement(item.kind == ItemKind::CALL ? 'C' : 'J', out);
            // The message number is stored low byte first: 300 becomes 44, 1.
            out.push_back(static_cast<uint8_t>(item.number & 0xFF));
            out.push_back(static_cast<uint8_t>(item.number >> 8));
            break;
        case ItemKind::ACTION:
            EncodeStatement('F', out);
            out.push_back(item.code);
            EncodeArgs(item.args, out);
            break;
        case ItemKind::ASSIGN:
            EncodeStatement('M', out);
            out.push_back(MESSAGE_CODE_PRINT);
            out.push_back(item.code);
            EncodeExpr(item.expr, out);
            break;
        case ItemKind::ASSIGN_RAW:
            EncodeStatement('M', out);
            out.push_back(item.code);
            break;
        case ItemKind::RESULT:
        case ItemKind::SKIP:
            EncodeStatement(item.kind == ItemKind::RESULT ? 'R' : 'S', out);
            EncodeExpr(item.expr, out);
            break;
        case ItemKind::STATEMENT: EncodeStatement(item.code, out); break;
        // A printed expression has no code of its own. It is recognised by the print code of its
        // first operand, which is why the parser refuses one that begins with a literal.
        case ItemKind::PRINT: EncodeExpr(item.expr, out); break;
    }
}

// Reads byte-code the way the interpreter does, within one message's bytes.
class Decoder {
public:
    // Keeps a pointer to the caller's bytes without copying them, so they must outlive the
    // decoder.
    Decoder(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    // Ends for any input, since each item takes at least one byte. Malformed code gives no error
    // here; it turns up as text or as a numeric form.
    Message DecodeMessage()
    {
        Message message;
        while (pos_ < size_) {
            size_t start = pos_;
            // The flag is cleared for each item, because an overrun concerns only the item being
            // read and leads to the text fallback below.
            overrun_ = false;
            Item item = DecodeItem();
            if (overrun_) {
                // A structure cut off by the end of the message: its bytes stand as text.
                item = Item{};
                // The text runs from the item's first byte to the end, since an item overruns only
                // after it has used up all that was left.
                item.bytes.assign(data_ + start, data_ + size_);
                pos_ = size_;
            }
            Append(message, std::move(item));
        }
        return message;
    }

    // Adjacent text is merged so that a message has a single form however its text was collected.
    // The decoder delivers it one character at a time and the parser in longer runs; without the
    // merge equal messages would compare as different.
    static void Append(Message& message, Item item)
    {
        if (item.kind == ItemKind::TEXT && !message.empty() && message.back().kind == ItemKind::TEXT) {
            message.back().bytes.insert(message.back().bytes.end(), item.bytes.begin(), item.bytes.end());
        } else {
            message.push_back(std::move(item));
        }
    }

private:
    // Looks ahead without marking an overrun, so that optional parts can be tested for at the end
    // of the data. Read, by contrast, sets the flag and returns 0 there.
    int Peek() const { return pos_ < size_ ? data_[pos_] : -1; }
    uint8_t Read()
    {
        if (pos_ >= size_) {
            overrun_ = true;
            return 0;
        }
        return data_[pos_++];
    }
    uint32_t Read16()
    {
        // The low byte is read in a statement of its own because C++ does not fix the order in
        // which the two sides of | are evaluated.
        uint32_t low = Read();
        return low | static_cast<uint32_t>(Read()) << 8;
    }

    // The first byte decides: statement, print and word codes open a structure, and any other byte
    // is text.
    Item DecodeItem()
    {
        Item item;
        uint8_t c = Read();
        if (c == MESSAGE_CODE_STATEMENT) return DecodeStatement();
        if (c == MESSAGE_CODE_PRINT) {
            // Steps back because DecodeOperand expects to read the print code itself.
            pos_--;
            item.kind = ItemKind::PRINT;
            item.expr = DecodeExpr();
            return item;
        }
        if (c == MESSAGE_CODE_WORD) {
            if (Peek() != MESSAGE_CODE_WORD) {
                item.kind = ItemKind::STOP;
                return item;
            }
            Read();
            item.code = Read();
            if (item.code == MESSAGE_WORD_IF) {
                // The reset clears the code byte just read. The parser leaves code at 0 for an IF,
                // and the two items have to compare equal.
                item = Item{};
                item.kind = ItemKind::IF;
                item.chain = DecodeChain();
            } else {
                item.kind = ItemKind::WORD;
            }
            return item;
        }
        item.bytes.push_back(c);
        // These bytes take the one after them along, so that a second byte that happens to equal a
        // code is not read as one. At the end of the message the first byte stands alone, without
        // an overrun.
        bool pair = IsGbkLeadByte(c) || c == MESSAGE_CODE_SHADE || c == MESSAGE_CODE_ESCAPE;
        if (pair && pos_ < size_) item.bytes.push_back(Read());
        return item;
    }

    Item DecodeStatement()
    {
        Item item;
        uint8_t letter = Read();
        switch (letter) {
            case 'C':
            case 'J':
                item.kind = letter == 'C' ? ItemKind::CALL : ItemKind::JUMP;
                item.number = Read16();
                break;
            case 'F': {
                item.kind = ItemKind::ACTION;
                item.code = Read();
                // For an action without a layout only the sub-op byte is taken; what follows is
                // decoded as the next items.
                if (const char* layout = GetMessageActionOperands(item.code)) item.args = DecodeArgs(layout);
                break;
            }
            case 'M':
                // The byte after M is first kept as a raw code. If it is the print code, the item
                // becomes a normal assignment and the next byte is the variable.
                item.code = Read();
                item.kind = ItemKind::ASSIGN_RAW;
                if (item.code == MESSAGE_CODE_PRINT) {
                    item.kind = ItemKind::ASSIGN;
                    item.code = Read();
                    item.expr = DecodeExpr();
                }
                break;
            case 'R':
            case 'S':
                item.kind = letter == 'R' ? ItemKind::RESULT : ItemKind::SKIP;
                item.expr = DecodeExpr();
                break;
            default:
                item.kind = ItemKind::STATEMENT;
                item.code = letter;
                break;
        }
        return item;
    }

    std::vector<Arg> DecodeArgs(const char* layout)
    {
        std::vector<Arg> args;
        // The layout holds one letter per argument. An overrun ends the loop early, and
        // DecodeMessage then discards the incomplete item.
        for (const char* p = layout; *p != '\0' && !overrun_; ++p) {
            Arg arg;
            arg.kind = *p;
            if (*p == 'e') {
                arg.expr.push_back(DecodeExpr());
            } else if (*p == 'm') {
                arg.number = Read16();
            } else {
                arg.first = Read();
                arg.variable = Read();
            }
            args.push_back(std::move(arg));
        }
        return args;
    }

    Operand DecodeOperand()
    {
        Operand op;
        uint8_t c = Read();
        if (c == '%' || IsDigit(c)) {
            op.literal.push_back(static_cast<char>(c));
            // The '%' sits in the literal too, hence the + 1. Digits beyond the limit are not part
            // of the number and are left for whatever is read next. A '%' without digits is a
            // valid literal.
            size_t most = c == '%' ? MESSAGE_PERCENT_LITERAL_DIGITS + 1 : MESSAGE_LITERAL_DIGITS;
            while (op.literal.size() < most && IsDigit(Peek())) op.literal.push_back(static_cast<char>(Read()));
            return op;
        }
        // Any other byte is consumed as an operand, whatever it is, so a missing operand costs one
        // byte of what follows.
        if (c != MESSAGE_CODE_PRINT) {
            op.kind = OperandKind::ZERO;
            op.byte = c;
            return op;
        }
        op.byte = Read();
        IdKind kind;
        if (IdKindOf(op.byte, &kind)) {
            op.kind = OperandKind::ID_VAR;
            // Any byte from 32 up after an id variable is taken as a property, and reading goes on
            // only while the property leads to another id. Plain text right after such a variable
            // is therefore swallowed: in {o1}abc the 'a' becomes a property of o1, which the
            // read-back check reports.
            while (Peek() >= 32) {
                uint8_t code = Read();
                op.properties.push_back(code);
                if (!ChainsTo(kind, code, &kind)) break;
            }
        } else if (IsValueVariable(op.byte)) {
            op.kind = OperandKind::VALUE_VAR;
        } else if (op.byte >= MESSAGE_VAR_BUILTIN && op.byte < MESSAGE_VAR_SYSTEM) {
            op.kind = OperandKind::BUILTIN;
            // Without a known layout no arguments are read, and the operand ends after its
            // variable byte.
            if (const char* layout = GetMessageBuiltinArgs(op.byte)) op.args = DecodeArgs(layout);
        } else if (op.byte >= MESSAGE_VAR_SYSTEM && op.byte < 250) {
            op.kind = OperandKind::SYSTEM;
        } else {
            op.kind = OperandKind::RAW_VAR;
        }
        return op;
    }

    // The member pointer lets one loop read both levels. An expression stops at the condition or
    // chain code because it accepts only its own, and that alone gives the levels their
    // precedence. Nothing closes a built-in's arguments either, so an operator after a final
    // expression argument is read as part of that argument.
    template <typename Part>
    Joined<Part> DecodeJoined(uint8_t code, Part (Decoder::*decodePart)())
    {
        Joined<Part> joined;
        joined.parts.push_back((this->*decodePart)());
        while (!overrun_ && Peek() == code) {
            Read();
            joined.ops.push_back(Read());
            joined.parts.push_back((this->*decodePart)());
        }
        return joined;
    }

    Expr DecodeExpr() { return DecodeJoined(MESSAGE_CODE_EXPRESSION, &Decoder::DecodeOperand); }
    Chain DecodeChain() { return DecodeJoined(MESSAGE_CODE_CHAIN, &Decoder::DecodeCondition); }

    Condition DecodeCondition()
    {
        Condition c;
        c.a = DecodeExpr();
        if (!overrun_ && Peek() == MESSAGE_CODE_CONDITION) {
            Read();
            c.compares = true;
            c.op = Read();
            c.c = DecodeExpr();
        }
        return c;
    }

    // Borrowed data with pos_ as the next byte to read, which stays within 0..size_; overrun_ says
    // that the current item asked for more than there was.
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
    bool overrun_ = false;
};

// ---- Printing -------------------------------------------------------------------------------

std::string Hex(uint8_t b)
{
    static const char DIGITS[] = "0123456789abcdef";
    return std::string("\\x") + DIGITS[b >> 4] + DIGITS[b & 15];
}

std::string PrintExpr(const Expr& expr);

// An argument whose first byte is not the print code has no variable name to show, so both bytes
// are printed as numbers, such as [5 12], which ParseArgs accepts in the same place.
std::string PrintIdArg(const Arg& arg)
{
    if (arg.first != MESSAGE_CODE_PRINT)
        return "[" + std::to_string(arg.first) + " " + std::to_string(arg.variable) + "]";
    return VariableName(arg.variable);
}

std::string PrintArg(const Arg& arg)
{
    if (arg.kind == 'e') return PrintExpr(arg.expr.front());
    if (arg.kind == 'm') return std::to_string(arg.number);
    return PrintIdArg(arg);
}

std::string PrintArgList(const std::vector<Arg>& args)
{
    std::string out;
    for (size_t i = 0; i < args.size(); ++i) out += (i > 0 ? ", " : "") + PrintArg(args[i]);
    return out;
}

std::string PrintOperand(const Operand& op)
{
    switch (op.kind) {
        case OperandKind::LITERAL: return op.literal;
        case OperandKind::ZERO: return "zero(" + std::to_string(op.byte) + ")";
        case OperandKind::ID_VAR: {
            std::string out = VariableName(op.byte);
            IdKind kind;
            // Succeeds for each ID_VAR operand, since the kind was set by the same test; kind
            // therefore has a value before the loop uses it.
            IdKindOf(op.byte, &kind);
            // The kind moves along with the path, since a property code is looked up in the table
            // of the id it applies to. In o1.city.owner the officer table names "city", the city
            // table names "owner", and the kind ends as a force.
            for (uint8_t code : op.properties) {
                const char* name = nullptr;
                for (const Named& n : PropertiesOf(kind)) {
                    if (n.code == code) name = n.name;
                }
                out += "." + (name != nullptr ? std::string(name) : "p" + std::to_string(code));
                ChainsTo(kind, code, &kind);
            }
            return out;
        }
        case OperandKind::VALUE_VAR:
        case OperandKind::RAW_VAR: return VariableName(op.byte);
        case OperandKind::BUILTIN:
            if (const char* name = NameOf(BUILTINS, op.byte))
                return std::string(name) + "(" + PrintArgList(op.args) + ")";
            return "builtin" + std::to_string(op.byte);
        case OperandKind::SYSTEM:
            if (const char* name = NameOf(SYSTEM_VALUES, op.byte)) return name;
            return "sys" + std::to_string(op.byte);
    }
    return "";
}

// An operator byte without a sign prints as its level and number, such as op:7 or cmp:7, which
// RawCode reads back.
template <size_t N>
std::string PrintOperator(const Named (&table)[N], const char* raw, uint8_t op)
{
    if (const char* name = NameOf(table, op)) return name;
    return std::string(raw) + ":" + std::to_string(op);
}

template <typename Part, size_t N, typename PrintPart>
std::string PrintJoined(const Joined<Part>& joined, const Named (&table)[N], const char* raw, PrintPart printPart)
{
    std::string out;
    for (size_t i = 0; i < joined.parts.size(); ++i) {
        if (i > 0) out += " " + PrintOperator(table, raw, joined.ops[i - 1]) + " ";
        out += printPart(joined.parts[i]);
    }
    return out;
}

std::string PrintExpr(const Expr& expr) { return PrintJoined(expr, OPERATORS, "op", PrintOperand); }

std::string PrintCondition(const Condition& c)
{
    std::string out = PrintExpr(c.a);
    if (c.compares) out += " " + PrintOperator(COMPARISONS, "cmp", c.op) + " " + PrintExpr(c.c);
    return out;
}

std::string PrintChain(const Chain& chain) { return PrintJoined(chain, CHAIN_OPERATORS, "chain", PrintCondition); }

std::string PrintCode(const Item& item)
{
    switch (item.kind) {
        case ItemKind::WORD:
            if (const char* name = NameOf(WORDS, item.code)) return name;
            return "word " + std::to_string(item.code);
        case ItemKind::IF: return "if " + PrintChain(item.chain);
        case ItemKind::STOP: return "stop";
        case ItemKind::CALL: return "call " + std::to_string(item.number);
        case ItemKind::JUMP: return "jump " + std::to_string(item.number);
        case ItemKind::ACTION: {
            // The name is used only when the operand layout is known as well, because the parser
            // expects the operands after a name. Otherwise the numeric form stands without
            // operands, just as it was decoded.
            const char* name = GetMessageActionOperands(item.code) != nullptr ? NameOf(ACTIONS, item.code) : nullptr;
            if (name == nullptr) return "action " + std::to_string(item.code);
            return item.args.empty() ? name : std::string(name) + " " + PrintArgList(item.args);
        }
        case ItemKind::ASSIGN: return "set " + VariableName(item.code) + " = " + PrintExpr(item.expr);
        case ItemKind::ASSIGN_RAW: return "set_raw " + std::to_string(item.code);
        case ItemKind::RESULT: return "result " + PrintExpr(item.expr);
        case ItemKind::SKIP: return "skip " + PrintExpr(item.expr);
        case ItemKind::STATEMENT: return "stmt " + std::to_string(item.code);
        case ItemKind::PRINT: return PrintExpr(item.expr);
        case ItemKind::TEXT: break;
    }
    return "";
}

// Text as the source writes it. A GBK pair prints as its character when it has one.
std::string PrintText(const std::vector<uint8_t>& bytes, bool* atLineStart, bool lastOfMessage)
{
    // atLineStart is shared with PrintMessage, which needs to know whether the text ended with a
    // line break.
    std::string out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        uint8_t c = bytes[i];
        bool lineStart = *atLineStart;
        *atLineStart = false;
        if (IsGbkLeadByte(c) && i + 1 < bytes.size()) {
            std::string pair{static_cast<char>(c), static_cast<char>(bytes[i + 1])};
            std::string utf8 = GbkToUtf8(pair);
            // The character is shown only if converting it back gives the same two bytes.
            // Otherwise the pair is written as two hex escapes, so that no byte changes on the way
            // through the source.
            if (Utf8ToGbk(utf8) == pair && utf8 != "?") {
                out += utf8;
            } else {
                out += Hex(c) + Hex(bytes[i + 1]);
            }
            ++i;
            continue;
        }
        bool last = lastOfMessage && i + 1 == bytes.size();
        switch (c) {
            case '\n':
                // The escape carries the newline byte; the real line break after it is only for
                // the reader, as the assembler adds nothing for the end of a source line.
                out += "\\n\n";
                *atLineStart = true;
                break;
            case '\t': out += "\\t"; break;
            case '\b': out += "\\b"; break;
            case 27: out += "\\e"; break;
            case '\\': out += "\\\\"; break;
            case '{': out += "\\{"; break;
            case '}': out += "\\}"; break;
            // The assembler trims both ends of every source line, so a space at the start of a
            // line or at the end of the message has to be written as an escape to survive.
            case ' ': out += lineStart || last ? "\\s" : " "; break;
            case '#':
            case '@':
                // At the start of a line these signs would be taken for a comment or a message
                // header; elsewhere they are plain text.
                out += lineStart ? std::string("\\") + static_cast<char>(c) : std::string(1, static_cast<char>(c));
                break;
            default:
                if (c >= 32 && c < 127) {
                    out += static_cast<char>(c);
                } else {
                    out += Hex(c);
                }
        }
    }
    return out;
}

// Decides layout only, since line breaks between codes leave no bytes. Text and printed values
// stay inline, an if keeps its {open} on the same line, and {close}{else}{open} stays together on
// one.
bool EndsLine(const Message& message, size_t i)
{
    const Item& item = message[i];
    const Item* next = i + 1 < message.size() ? &message[i + 1] : nullptr;
    switch (item.kind) {
        case ItemKind::TEXT:
        case ItemKind::PRINT: return false;
        case ItemKind::IF: return next == nullptr || next->kind != ItemKind::WORD || next->code != MESSAGE_WORD_OPEN;
        case ItemKind::WORD:
            if (item.code == MESSAGE_WORD_CLOSE || item.code == MESSAGE_WORD_ELSE) {
                return next == nullptr || next->kind != ItemKind::WORD ||
                       (next->code != MESSAGE_WORD_ELSE && next->code != MESSAGE_WORD_ELSEIF &&
                        next->code != MESSAGE_WORD_OPEN);
            }
            return true;
        default: return true;
    }
}

std::string PrintMessage(const Message& message)
{
    std::string out;
    int depth = 0;
    bool atLineStart = true;
    for (size_t i = 0; i < message.size(); ++i) {
        const Item& item = message[i];
        bool close = item.kind == ItemKind::WORD && item.code == MESSAGE_WORD_CLOSE;
        // A close without an open leaves the depth at 0 instead of making the indentation
        // negative; decoded messages need not be balanced.
        if (close && depth > 0) depth--;
        if (close && !atLineStart) {
            out += "\n";
            atLineStart = true;
        }
        // Two spaces per open block. The assembler trims them, so indentation never becomes part
        // of the message.
        if (atLineStart) out += std::string(2 * depth, ' ');
        if (item.kind == ItemKind::TEXT) {
            out += PrintText(item.bytes, &atLineStart, i + 1 == message.size());
            continue;
        }
        out += "{" + PrintCode(item) + "}";
        atLineStart = false;
        if (item.kind == ItemKind::WORD && item.code == MESSAGE_WORD_OPEN) depth++;
        if (EndsLine(message, i)) {
            out += "\n";
            atLineStart = true;
        }
    }
    if (!atLineStart) out += "\n";
    return out;
}

// ---- Parsing --------------------------------------------------------------------------------

struct Token {
    enum Kind { END, IDENT, NUMBER, SYMBOL } kind = END;
    std::string text;
};

// Parses the code between one pair of braces into one Item, looking one token ahead: token_ is the
// current token, not yet used. After an error the methods carry on with default values and callers
// ask Failed(), so a result is valid only if no error was recorded. The code is a view, so the
// line it comes from must outlive the parser.
class CodeParser {
public:
    explicit CodeParser(std::string_view code) : code_(code) { Next(); }

    bool Failed() const { return !error_.empty(); }
    const std::string& Error() const { return error_; }

    bool ParseItem(Item* item)
    {
        if (token_.kind == Token::IDENT) {
            std::string word = token_.text;
            // A true result means only that the keyword was recognised; Done() then checks for
            // errors and leftover tokens. False without an error means the word is no keyword, and
            // the code is parsed as an expression to print.
            if (ParseKeyword(word, item)) return Done();
            if (Failed()) return false;
        }
        item->kind = ItemKind::PRINT;
        item->expr = ParseExpr();
        if (Failed()) return false;
        // Such an expression would be encoded without a leading print code, and the decoder would
        // read its first bytes as text.
        if (item->expr.parts.front().kind == OperandKind::LITERAL ||
            item->expr.parts.front().kind == OperandKind::ZERO) {
            return Fail("a printed expression starts with a variable");
        }
        return Done();
    }

private:
    bool Done()
    {
        if (Failed()) return false;
        if (token_.kind != Token::END) return Fail("unexpected '" + token_.text + "'");
        return true;
    }

    bool Fail(const std::string& message)
    {
        // The first error is kept, as later ones are mostly its consequences. Returning false lets
        // callers write "return Fail(...)".
        if (error_.empty()) error_ = message;
        return false;
    }

    void Next()
    {
        while (pos_ < code_.size() && std::isspace(static_cast<unsigned char>(code_[pos_]))) pos_++;
        token_ = Token{};
        if (pos_ >= code_.size()) return;
        char c = code_[pos_];
        size_t start = pos_;
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            while (pos_ < code_.size() && (std::isalnum(static_cast<unsigned char>(code_[pos_])) || code_[pos_] == '_'))
                pos_++;
            token_ = {Token::IDENT, std::string(code_.substr(start, pos_ - start))};
        } else if (IsDigit(c) || (c == '%' && pos_ + 1 < code_.size() && IsDigit(code_[pos_ + 1]))) {
            pos_++;
            while (pos_ < code_.size() && IsDigit(code_[pos_])) pos_++;
            token_ = {Token::NUMBER, std::string(code_.substr(start, pos_ - start))};
        } else {
            // The two-character signs are tried first, or "<=" would come out as '<' and '='.
            static const char* const PAIRS[] = {"!=", "<=", ">="};
            for (const char* p : PAIRS) {
                if (code_.substr(pos_, 2) == p) {
                    pos_ += 2;
                    token_ = {Token::SYMBOL, p};
                    return;
                }
            }
            pos_++;
            token_ = {Token::SYMBOL, std::string(1, c)};
        }
    }

    bool Accept(const char* symbol)
    {
        if (token_.kind != Token::SYMBOL || token_.text != symbol) return false;
        Next();
        return true;
    }

    void Expect(const char* symbol)
    {
        // On a mismatch the token stays where it is; the recorded error is what stops the parse.
        if (!Accept(symbol)) Fail(std::string("expected '") + symbol + "'");
    }

    // A plain decimal number up to limit (no '%').
    uint32_t Number(uint32_t limit)
    {
        // Six digits at most keep stoul within range before the limit is tested. A number above
        // the limit is still returned, but the error makes ParseItem fail, so a caller's cast to a
        // byte does no harm.
        if (token_.kind != Token::NUMBER || token_.text[0] == '%' || token_.text.size() > 6) {
            Fail("expected a number");
            return 0;
        }
        uint32_t n = static_cast<uint32_t>(std::stoul(token_.text));
        if (n > limit) Fail("number " + token_.text + " is above " + std::to_string(limit));
        Next();
        return n;
    }

    // "name:N" raw operator forms.
    bool RawCode(const char* name, uint8_t* code)
    {
        // Returns true once the name matches, even if the colon or number is then wrong; the error
        // is recorded and ends the loop in ParseJoined.
        if (token_.kind != Token::IDENT || token_.text != name) return false;
        Next();
        Expect(":");
        *code = static_cast<uint8_t>(Number(255));
        return true;
    }

    bool ParseKeyword(const std::string& word, Item* item)
    {
        // Steps past the keyword and sets the kind, so the branches start at the first token after
        // the word. The final else must not do this, because ParseItem goes on to read the same
        // token as an expression.
        auto statement = [&](ItemKind kind) {
            Next();
            item->kind = kind;
        };
        if (word == "if") {
            statement(ItemKind::IF);
            item->chain = ParseChain();
        } else if (std::optional<uint32_t> w = CodeOf(WORDS, word)) {
            statement(ItemKind::WORD);
            item->code = static_cast<uint8_t>(*w);
        } else if (word == "word") {
            statement(ItemKind::WORD);
            item->code = static_cast<uint8_t>(Number(255));
            // The numeric forms refuse codes that have a form of their own. Here the decoder would
            // go on to read a condition chain after the word; set_raw, stmt and action below have
            // similar checks.
            if (item->code == MESSAGE_WORD_IF) Fail("word 4 is written {if ...}");
        } else if (word == "stop") {
            statement(ItemKind::STOP);
        } else if (word == "call" || word == "jump") {
            statement(word == "call" ? ItemKind::CALL : ItemKind::JUMP);
            item->number = Number(0xFFFF);
        } else if (word == "set") {
            statement(ItemKind::ASSIGN);
            std::optional<uint32_t> v = token_.kind == Token::IDENT ? VariableByName(token_.text) : std::nullopt;
            if (!v) return Fail("expected a variable after set");
            item->code = static_cast<uint8_t>(*v);
            Next();
            Expect("=");
            item->expr = ParseExpr();
        } else if (word == "set_raw") {
            statement(ItemKind::ASSIGN_RAW);
            item->code = static_cast<uint8_t>(Number(255));
            if (item->code == MESSAGE_CODE_PRINT) Fail("set_raw 2 is written {set v = ...}");
        } else if (word == "result" || word == "skip") {
            statement(word == "result" ? ItemKind::RESULT : ItemKind::SKIP);
            item->expr = ParseExpr();
        } else if (word == "stmt") {
            statement(ItemKind::STATEMENT);
            item->code = static_cast<uint8_t>(Number(255));
            // strchr also finds the terminating zero of its string, so code 0 has to be let
            // through before the search.
            if (item->code != 0 && std::strchr("CJFMRS", item->code) != nullptr)
                Fail("stmt of a statement letter has its own form");
        } else if (word == "action") {
            statement(ItemKind::ACTION);
            item->code = static_cast<uint8_t>(Number(255));
            if (GetMessageActionOperands(item->code) != nullptr) Fail("a known action is written by its name");
        } else if (std::optional<uint32_t> a = CodeOf(ACTIONS, word)) {
            statement(ItemKind::ACTION);
            item->code = static_cast<uint8_t>(*a);
            item->args = ParseArgs(GetMessageActionOperands(*a), nullptr);
        } else {
            return false;
        }
        return true;
    }

    // Arguments by layout; closing is the symbol that ends them (built-ins) or none (actions).
    std::vector<Arg> ParseArgs(const char* layout, const char* closing)
    {
        // A comma is required before every argument but the first, and the layout decides how each
        // one is read. A variable argument leaves arg.first at the print code; only the bracket
        // form sets both bytes.
        std::vector<Arg> args;
        for (const char* p = layout; *p != '\0' && !Failed(); ++p) {
            if (p != layout) Expect(",");
            Arg arg;
            arg.kind = *p;
            if (*p == 'e') {
                arg.expr.push_back(ParseExpr());
            } else if (*p == 'm') {
                arg.number = Number(0xFFFF);
            } else if (Accept("[")) {
                arg.first = static_cast<uint8_t>(Number(255));
                arg.variable = static_cast<uint8_t>(Number(255));
                Expect("]");
            } else {
                std::optional<uint32_t> v = token_.kind == Token::IDENT ? VariableByName(token_.text) : std::nullopt;
                if (!v) Fail("expected a variable");
                arg.variable = static_cast<uint8_t>(v.value_or(0));
                Next();
            }
            args.push_back(std::move(arg));
        }
        if (closing != nullptr) Expect(closing);
        return args;
    }

    Operand ParseOperand()
    {
        Operand op;
        if (token_.kind == Token::NUMBER) {
            op.literal = token_.text;
            bool percent = op.literal[0] == '%';
            // The '%' does not count as a digit. A longer literal has to be refused, because the
            // decoder stops at the limit and would read the remaining digits as something else.
            if (op.literal.size() - (percent ? 1 : 0) >
                (percent ? MESSAGE_PERCENT_LITERAL_DIGITS : MESSAGE_LITERAL_DIGITS)) {
                Fail("literal " + op.literal + " has too many digits");
            }
            Next();
            return op;
        }
        if (Accept("%")) {
            op.literal = "%";
            return op;
        }
        if (token_.kind != Token::IDENT) {
            Fail(token_.kind == Token::END ? "expected an operand" : "unexpected '" + token_.text + "'");
            return op;
        }
        std::string name = token_.text;
        // The name is saved and passed before it is looked up, so the branches below find the
        // token after it, such as "(" or ".".
        Next();
        // Reads forms such as builtin215 or sys245: up to three digits after the prefix, within
        // the given range. They are accepted only for built-ins without a layout and system values
        // without a name; the others must be written by name.
        auto numbered = [&](const char* prefix, uint32_t low, uint32_t high) -> std::optional<uint32_t> {
            size_t len = std::strlen(prefix);
            if (name.size() <= len || name.compare(0, len, prefix) != 0) return std::nullopt;
            std::string digits = name.substr(len);
            if (!std::all_of(digits.begin(), digits.end(), IsDigit) || digits.size() > 3) return std::nullopt;
            uint32_t n = static_cast<uint32_t>(std::stoul(digits));
            if (n < low || n > high) return std::nullopt;
            return n;
        };
        if (name == "zero") {
            Expect("(");
            op.kind = OperandKind::ZERO;
            op.byte = static_cast<uint8_t>(Number(255));
            Expect(")");
            // The decoder would take these bytes as the start of a variable or a literal instead
            // of a one-byte operand.
            if (op.byte == MESSAGE_CODE_PRINT || op.byte == '%' || IsDigit(op.byte))
                Fail("zero() of a byte that starts an operand");
            return op;
        }
        if (std::optional<uint32_t> b = CodeOf(BUILTINS, name)) {
            op.kind = OperandKind::BUILTIN;
            op.byte = static_cast<uint8_t>(*b);
            Expect("(");
            op.args = ParseArgs(GetMessageBuiltinArgs(*b), ")");
            return op;
        }
        if (std::optional<uint32_t> b = numbered("builtin", MESSAGE_VAR_BUILTIN, MESSAGE_VAR_SYSTEM - 1);
            b && GetMessageBuiltinArgs(*b) == nullptr) {
            op.kind = OperandKind::BUILTIN;
            op.byte = static_cast<uint8_t>(*b);
            return op;
        }
        if (std::optional<uint32_t> s = CodeOf(SYSTEM_VALUES, name)) {
            op.kind = OperandKind::SYSTEM;
            op.byte = static_cast<uint8_t>(*s);
            return op;
        }
        if (std::optional<uint32_t> s = numbered("sys", MESSAGE_VAR_SYSTEM, 249);
            s && NameOf(SYSTEM_VALUES, *s) == nullptr) {
            op.kind = OperandKind::SYSTEM;
            op.byte = static_cast<uint8_t>(*s);
            return op;
        }
        // Variable names come last, so a built-in or system name wins over a variable of the same
        // spelling.
        std::optional<uint32_t> v = VariableByName(name);
        IdKind kind;
        if (!v) {
            Fail("unknown name '" + name + "'");
        } else if (IdKindOf(*v, &kind)) {
            op.kind = OperandKind::ID_VAR;
            op.byte = static_cast<uint8_t>(*v);
            while (!Failed() && Accept(".")) op.properties.push_back(ParseProperty(&kind));
        } else if (IsValueVariable(*v)) {
            op.kind = OperandKind::VALUE_VAR;
            op.byte = static_cast<uint8_t>(*v);
        } else if (*v < MESSAGE_VAR_BUILTIN || *v >= 250) {
            op.kind = OperandKind::RAW_VAR;
            op.byte = static_cast<uint8_t>(*v);
        } else {
            Fail("'" + name + "' is a built-in or system value byte; write it by its name");
        }
        return op;
    }

    uint8_t ParseProperty(IdKind* kind)
    {
        if (token_.kind != Token::IDENT) {
            Fail("expected a property");
            return 0;
        }
        std::string name = token_.text;
        Next();
        std::optional<uint32_t> code;
        for (const Named& n : PropertiesOf(*kind)) {
            if (name == n.name) code = n.code;
        }
        // The form pN stands for a property without a name. Bytes below 32 are refused because the
        // decoder does not take them as properties.
        if (!code && name.size() > 1 && name[0] == 'p' && std::all_of(name.begin() + 1, name.end(), IsDigit) &&
            name.size() <= 4) {
            code = static_cast<uint32_t>(std::stoul(name.substr(1)));
            if (*code < 32 || *code > 255) code.reset();
        }
        if (!code) {
            Fail("unknown property '" + name + "'");
            return 0;
        }
        // Moves the kind on for the next property, or leaves it if the path ends here. A property
        // after such an end still parses: for o1.age.war the decoder stops after "age", the byte
        // of "war" is read as something else, and the read-back check refuses the message.
        ChainsTo(*kind, *code, kind);
        return static_cast<uint8_t>(*code);
    }

    template <size_t N>
    bool ParseOperatorToken(const Named (&table)[N], const char* raw, uint8_t* op)
    {
        // The raw form is tried first because it starts with an identifier. When neither form
        // fits, the token stays unused, so the next level up can try it.
        if (RawCode(raw, op)) return true;
        if (token_.kind != Token::SYMBOL) return false;
        if (std::optional<uint32_t> code = CodeOf(table, token_.text)) {
            *op = static_cast<uint8_t>(*code);
            Next();
            return true;
        }
        return false;
    }

    // The counterpart of DecodeJoined. An operator is stored only together with the part after it,
    // which keeps ops one shorter than parts.
    template <typename Part, size_t N>
    Joined<Part> ParseJoined(const Named (&table)[N], const char* raw, Part (CodeParser::*parsePart)())
    {
        Joined<Part> joined;
        joined.parts.push_back((this->*parsePart)());
        uint8_t op = 0;
        while (!Failed() && ParseOperatorToken(table, raw, &op)) {
            joined.ops.push_back(op);
            joined.parts.push_back((this->*parsePart)());
        }
        return joined;
    }

    // The levels nest by what each one accepts: in "n1 = 3 & n2 = 4" the expression stops at '=',
    // the condition takes it, and the chain takes '&'.
    Expr ParseExpr() { return ParseJoined(OPERATORS, "op", &CodeParser::ParseOperand); }
    Chain ParseChain() { return ParseJoined(CHAIN_OPERATORS, "chain", &CodeParser::ParseCondition); }

    Condition ParseCondition()
    {
        Condition c;
        c.a = ParseExpr();
        if (!Failed() && ParseOperatorToken(COMPARISONS, "cmp", &c.op)) {
            c.compares = true;
            c.c = ParseExpr();
        }
        return c;
    }

    std::string_view code_;
    size_t pos_ = 0;
    Token token_;
    std::string error_;
};

// One message's source: its lines with their numbers.
struct SourceLine {
    // Counted from 1 within the source file and used in error messages; the text has been trimmed
    // already.
    uint32_t number;
    std::string text;
};

// Strips '\r' as well, so sources with Windows line ends give the same bytes.
std::string Trim(std::string_view s)
{
    size_t a = 0;
    size_t b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r')) a++;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r')) b--;
    return std::string(s.substr(a, b - a));
}

int HexDigit(char c)
{
    if (IsDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Parses a message body into items; errors carry the line.
bool ParseMessage(const std::vector<SourceLine>& lines, Message* message, std::vector<std::string>* errors)
{
    bool ok = true;
    // Collects plain text until an escape, a code or the line's end, so that whole UTF-8
    // characters reach the conversion instead of single bytes.
    std::string utf8;
    uint32_t utf8Line = 0;
    // Records the error and lets the parse go on, so one run reports as many mistakes as it can.
    auto error = [&](uint32_t line, const std::string& text) {
        errors->push_back(std::to_string(line) + ": " + text);
        ok = false;
    };
    auto appendBytes = [&](const std::vector<uint8_t>& bytes) {
        Item item;
        item.bytes = bytes;
        // Uses the decoder's own merging rule, so that text split by escapes or lines matches the
        // read-back message.
        Decoder::Append(*message, std::move(item));
    };
    auto flushText = [&]() {
        if (utf8.empty()) return;
        std::string gbk = Utf8ToGbk(utf8);
        // Converting back and comparing finds characters that GBK cannot express.
        if (GbkToUtf8(gbk) != utf8) error(utf8Line, "text has a character without a GBK form: " + utf8);
        appendBytes(std::vector<uint8_t>(gbk.begin(), gbk.end()));
        utf8.clear();
    };
    for (size_t li = 0; li < lines.size(); ++li) {
        const std::string& s = lines[li].text;
        uint32_t lineNo = lines[li].number;
        for (size_t i = 0; i < s.size(); ++i) {
            char c = s[i];
            if (c == '\\') {
                flushText();
                // A backslash at the end of the line gives '\0', which falls to the unknown-escape
                // error.
                char e = i + 1 < s.size() ? s[++i] : '\0';
                uint8_t b = 0;
                switch (e) {
                    case 'n': b = '\n'; break;
                    case 't': b = '\t'; break;
                    case 'b': b = '\b'; break;
                    case 's': b = ' '; break;
                    case 'e': b = 27; break;
                    case '\\':
                    case '{':
                    case '}':
                    case '#':
                    case '@': b = static_cast<uint8_t>(e); break;
                    case 'x': {
                        // i already stands on the 'x', so the digits are at i + 1 and i + 2. Both
                        // are checked against the end of the line.
                        int hi = i + 1 < s.size() ? HexDigit(s[i + 1]) : -1;
                        int lo = i + 2 < s.size() ? HexDigit(s[i + 2]) : -1;
                        if (hi < 0 || lo < 0) {
                            error(lineNo, "\\x needs two hex digits");
                        } else {
                            b = static_cast<uint8_t>(hi * 16 + lo);
                            i += 2;
                        }
                        break;
                    }
                    default: error(lineNo, std::string("unknown escape \\") + e); break;
                }
                appendBytes({b});
            } else if (c == '{') {
                flushText();
                // The first '}' closes the code, so a code has to end on its own line and cannot
                // contain a brace.
                size_t close = s.find('}', i);
                if (close == std::string::npos) {
                    error(lineNo, "'{' without '}' on its line");
                    break;
                }
                CodeParser parser(std::string_view(s).substr(i + 1, close - i - 1));
                Item item;
                if (!parser.ParseItem(&item)) {
                    error(lineNo, "{" + s.substr(i + 1, close - i - 1) + "}: " + parser.Error());
                } else {
                    message->push_back(std::move(item));
                }
                // Continues after the closing brace even when the code was wrong, so later codes
                // on the line are checked too.
                i = close;
            } else if (c == '}') {
                error(lineNo, "'}' without '{'");
            } else {
                if (utf8.empty()) utf8Line = lineNo;
                utf8 += c;
            }
        }
        // The end of a line adds no byte: two source lines join directly unless \n is written.
        flushText();
    }
    return ok;
}

std::vector<uint8_t> EncodeMessage(const Message& message)
{
    std::vector<uint8_t> bytes;
    for (const Item& item : message) EncodeItem(item, bytes);
    return bytes;
}

// Messages lie back to back in a block with nothing between them, so in strict mode the last item
// must be one that ends or leaves the message. An empty message does not qualify.
bool EndsRun(const Message& message)
{
    if (message.empty()) return false;
    const Item& last = message.back();
    return (last.kind == ItemKind::WORD && last.code == MESSAGE_WORD_END) || last.kind == ItemKind::RESULT ||
           last.kind == ItemKind::JUMP;
}

uint32_t BlockCapacity(uint32_t block) { return block == 0 ? MESSAGE_BLOCK0_CAPACITY : MESSAGE_CACHED_BLOCK_CAPACITY; }

// Overwrites two bytes that must exist already, low byte first.
void PutU16(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    out[at] = static_cast<uint8_t>(v & 0xFF);
    out[at + 1] = static_cast<uint8_t>(v >> 8);
}

uint32_t GetU16(const uint8_t* p) { return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8; }

}  // namespace

// Builds one block: a 16-bit count, that many 16-bit offsets from the block's start, then the code
// of the messages. It splits the source into entries, encodes each one, resolves aliases and fills
// in the offsets last, when all positions are known. Errors are gathered over all steps, and *out
// is written only if none was added.
bool AssembleMessageBlock(std::string_view source, uint32_t block, bool strict, std::vector<uint8_t>* out,
                          std::vector<std::string>* errors)
{
    struct Entry {
        uint32_t number;
        uint32_t line;
        std::optional<uint32_t> alias;
        std::vector<SourceLine> lines;
    };
    std::vector<Entry> entries;
    // The list may already hold errors from the caller, so success is judged by whether it has
    // grown.
    size_t errorCount = errors->size();
    uint32_t lineNo = 0;
    std::istringstream in{std::string(source)};
    std::string raw;
    while (std::getline(in, raw)) {
        ++lineNo;
        std::string line = Trim(raw);
        // Tested after trimming, so an indented '#' line is a comment too, and blank lines can
        // separate messages freely.
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '@') {
            Entry entry{0, lineNo, std::nullopt, {}};
            std::string header = line.substr(1);
            size_t eq = header.find('=');
            std::string number = Trim(header.substr(0, eq));
            std::string alias = eq == std::string::npos ? "" : Trim(header.substr(eq + 1));
            auto parse = [&](const std::string& text, uint32_t* n) {
                if (text.empty() || text.size() > 5 || !std::all_of(text.begin(), text.end(), IsDigit)) return false;
                *n = static_cast<uint32_t>(std::stoul(text));
                return true;
            };
            uint32_t target = 0;
            if (!parse(number, &entry.number) || (eq != std::string::npos && !parse(alias, &target))) {
                errors->push_back(std::to_string(lineNo) + ": a message starts with @N or @N = M");
                continue;
            }
            if (entry.number / MESSAGES_PER_BLOCK != block) {
                errors->push_back(std::to_string(lineNo) + ": message " + number + " is not in block " +
                                  std::to_string(block));
                continue;
            }
            if (eq != std::string::npos) entry.alias = target;
            entries.push_back(std::move(entry));
            continue;
        }
        if (entries.empty()) {
            errors->push_back(std::to_string(lineNo) + ": text before the first @N");
            continue;
        }
        if (entries.back().alias) {
            errors->push_back(std::to_string(lineNo) + ": message " + std::to_string(entries.back().number) +
                              " is an alias and has no text");
            continue;
        }
        entries.back().lines.push_back({lineNo, line});
    }

    std::map<uint32_t, size_t> byIndex;
    for (size_t i = 0; i < entries.size(); ++i) {
        uint32_t index = entries[i].number % MESSAGES_PER_BLOCK;
        if (!byIndex.emplace(index, i).second) {
            errors->push_back(std::to_string(entries[i].line) + ": message " + std::to_string(entries[i].number) +
                              " is defined twice");
        }
    }
    // The count covers the highest index, gaps included. With messages at indexes 0 and 5 it is 6,
    // and the header takes 2 + 2 x 6 = 14 bytes.
    uint32_t count = byIndex.empty() ? 0 : byIndex.rbegin()->first + 1;
    std::vector<uint8_t> bytes(2 + 2 * count, 0);
    PutU16(bytes, 0, count);
    std::map<uint32_t, uint32_t> offsets;  // by message number
    for (const Entry& entry : entries) {
        if (entry.alias) continue;
        Message message;
        if (!ParseMessage(entry.lines, &message, errors)) continue;
        std::vector<uint8_t> code = EncodeMessage(message);
        Decoder decoder(code.data(), code.size());
        Message readBack = decoder.DecodeMessage();
        // Some sources parse well but encode to bytes that mean something else, for instance where
        // text follows a variable that takes properties. The comparison catches this, and the
        // error shows how the bytes would be read.
        if (readBack != message) {
            errors->push_back(std::to_string(entry.line) + ": message " + std::to_string(entry.number) +
                              " would be read as:\n" + PrintMessage(readBack));
            continue;
        }
        if (strict && !EndsRun(message)) {
            errors->push_back(std::to_string(entry.line) + ": message " + std::to_string(entry.number) +
                              " must end with {end}, {result ...} or {jump N}");
        }
        // The offset is taken before the code is appended; since bytes already contains the
        // header, it counts from the start of the block.
        offsets[entry.number] = static_cast<uint32_t>(bytes.size());
        bytes.insert(bytes.end(), code.begin(), code.end());
    }
    // Aliases wait until every real message has its offset, so they may name one further down. An
    // alias may also name another alias, provided that one comes earlier in the source.
    for (const Entry& entry : entries) {
        if (!entry.alias) continue;
        auto it = offsets.find(*entry.alias);
        if (it == offsets.end()) {
            errors->push_back(std::to_string(entry.line) + ": " + std::to_string(*entry.alias) +
                              " is not a message of this block");
            continue;
        }
        offsets[entry.number] = it->second;
    }
    if (bytes.size() > BlockCapacity(block)) {
        errors->push_back("block " + std::to_string(block) + " takes " + std::to_string(bytes.size()) +
                          " bytes, more than its " + std::to_string(BlockCapacity(block)));
    }
    if (errors->size() != errorCount) return false;
    // Indexes without a message point at the block's end: the interpreter finds nothing there.
    for (uint32_t index = 0; index < count; ++index) {
        auto it = offsets.find(block * MESSAGES_PER_BLOCK + index);
        PutU16(bytes, 2 + 2 * index, it == offsets.end() ? static_cast<uint32_t>(bytes.size()) : it->second);
    }
    *out = std::move(bytes);
    return true;
}

// The reverse of AssembleMessageBlock. It stops at the first structural error and leaves *out
// alone in that case.
bool DisassembleMessageBlock(const uint8_t* data, size_t size, uint32_t block, std::string* out, std::string* error)
{
    if (size < 2) {
        *error = "block " + std::to_string(block) + " has no count";
        return false;
    }
    uint32_t count = GetU16(data);
    size_t header = 2 + 2 * static_cast<size_t>(count);
    // Checked before any offset is read, so the loop below stays inside the data.
    if (count > MESSAGES_PER_BLOCK || header > size) {
        *error =
            "block " + std::to_string(block) + " is shorter than its count of " + std::to_string(count) + " offsets";
        return false;
    }
    // Sorting by offset gives each message its end, which the block does not store, and groups the
    // numbers that share a start.
    std::map<uint32_t, std::vector<uint32_t>> numbersAt;  // offset -> message numbers
    for (uint32_t index = 0; index < count; ++index) {
        uint32_t offset = GetU16(data + 2 + 2 * index);
        // An offset at or past the end marks an index without a message, as the assembler writes
        // it, and is left out of the text.
        if (offset >= size) continue;
        if (offset < header) {
            *error = "message " + std::to_string(block * MESSAGES_PER_BLOCK + index) + " points into the block header";
            return false;
        }
        numbersAt[offset].push_back(block * MESSAGES_PER_BLOCK + index);
    }
    // The first message has to start right behind the header. Bytes before it would be missing
    // from the text and lost when it is assembled again.
    if ((numbersAt.empty() && size > header) || (!numbersAt.empty() && numbersAt.begin()->first != header)) {
        *error = "block " + std::to_string(block) + " holds bytes that no message reaches";
        return false;
    }
    std::string text;
    for (auto it = numbersAt.begin(); it != numbersAt.end(); ++it) {
        auto next = std::next(it);
        // A message ends where the next one starts. In a 50-byte block with offsets 14 and 30 the
        // messages take bytes 14..29 and 30..49.
        size_t end = next == numbersAt.end() ? size : next->first;
        const std::vector<uint32_t>& numbers = it->second;
        if (!text.empty()) text += "\n";
        text += "@" + std::to_string(numbers.front()) + "\n";
        Decoder decoder(data + it->first, end - it->first);
        text += PrintMessage(decoder.DecodeMessage());
        // Further numbers at the same offset become aliases of the first, so the shared code is
        // stored once again after reassembly.
        for (size_t i = 1; i < numbers.size(); ++i) {
            text += "\n@" + std::to_string(numbers[i]) + " = " + std::to_string(numbers.front()) + "\n";
        }
    }
    *out = std::move(text);
    return true;
}

bool BuildMessageBlocks(const std::string& sourceDir, std::vector<std::vector<uint8_t>>* out,
                        std::vector<std::string>* errors)
{
    namespace fs = std::filesystem;
    std::map<uint32_t, fs::path> sources;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(sourceDir, ec)) {
        std::string name = entry.path().filename().string();
        // Ten characters are "block", one digit and ".txt". Files of another pattern are passed
        // over silently, while a matching name with a bad number is an error.
        if (name.size() < 10 || name.compare(0, 5, "block") != 0 || name.compare(name.size() - 4, 4, ".txt") != 0)
            continue;
        // Nine is the length of "block" and ".txt" together: block07.txt has 11 characters, which
        // leaves the two digits "07".
        std::string digits = name.substr(5, name.size() - 9);
        if (digits.empty() || digits.size() > 2 || !std::all_of(digits.begin(), digits.end(), IsDigit)) {
            errors->push_back(entry.path().string() + ": block files are named blockNN.txt");
            continue;
        }
        sources[static_cast<uint32_t>(std::stoul(digits))] = entry.path();
    }
    // If the folder cannot be opened the iterator starts at its end, so the loop is skipped and
    // the reason is found here.
    if (ec) {
        errors->push_back(sourceDir + ": " + ec.message());
        return false;
    }
    if (sources.empty() || sources.begin()->first != 0) {
        errors->push_back(sourceDir + ": no block00.txt");
        return false;
    }
    // A block's place in the list is its number, so numbers without a source keep an empty block,
    // the two zero bytes of a count of 0. Block 0 itself is required.
    std::vector<std::vector<uint8_t>> blocks(sources.rbegin()->first + 1, std::vector<uint8_t>{0, 0});
    size_t errorCount = errors->size();
    for (const auto& [block, path] : sources) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::vector<std::string> blockErrors;
        if (!in || !AssembleMessageBlock(text.str(), block, true, &blocks[block], &blockErrors)) {
            // An assembly failure leaves its own messages, so an empty list means the file could
            // not be opened.
            if (blockErrors.empty()) blockErrors.push_back("cannot be read");
            for (const std::string& e : blockErrors) errors->push_back(path.string() + ":" + e);
        }
    }
    if (errors->size() != errorCount) return false;
    *out = std::move(blocks);
    return true;
}

bool BuildMessageFile(const std::string& sourceDir, std::vector<uint8_t>* pack, std::vector<std::string>* errors)
{
    std::vector<std::vector<uint8_t>> blocks;
    if (!BuildMessageBlocks(sourceDir, &blocks, errors)) return false;
    if (!BuildPackFile(blocks, pack)) {
        errors->push_back(sourceDir + ": the message file would be too large");
        return false;
    }
    return true;
}

// The pack is built before the output is opened, so errors in the sources leave an existing file
// as it was.
bool WriteMessageFile(const std::string& sourceDir, const std::string& outPath, std::vector<std::string>* errors)
{
    std::vector<uint8_t> pack;
    if (!BuildMessageFile(sourceDir, &pack, errors)) return false;
    std::ofstream out(outPath, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(pack.data()), static_cast<std::streamsize>(pack.size()));
    // One test covers a failed open and a failed write, because a stream that did not open stays
    // in its failed state.
    if (!out) {
        errors->push_back(outPath + ": cannot be written");
        return false;
    }
    return true;
}
