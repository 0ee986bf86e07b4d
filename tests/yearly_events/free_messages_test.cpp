// The free data set's messages of the per-force events, the year's newcomers, the succession and
// the history: every number the events use is there and formats with its arguments, and the
// historical scripts run through the message engine to their outcomes.

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "datakit/scenario_compiler.h"
#include "datakit/text_table.h"
#include "yearly_fixture.h"
#include "flow/event_presentation.h"
#include "flow/historical_events.h"
#include "flow/succession.h"
#include "platform/format.h"
#include "platform/gbk.h"
#include "support/dialog_watch.h"
#include "support/free_messages.h"
#include "support/headless_harness.h"
#include "support/world_fixture.h"
#include "support/world_invariants.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/items.h"
#include "world/messages.h"
#include "world/officers.h"
#include "world/personnel.h"
#include "world/queries.h"

namespace {

constexpr u32 NONE = 0xFFFF;

// Reads a file of the source tree whole, in binary so that the line ends stay as they are. A file
// that cannot be opened leaves the stream failed, and the check reports its path; the caller then
// goes on with an empty text.
std::string ReadSourceFile(const std::string& relative)
{
    std::ifstream in(std::string(HESHUAN_SOURCE_DIR) + "/" + relative, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_TRUE(in.good() || in.eof()) << relative;
    return text.str();
}

// ---- The texts the events format ------------------------------------------------------------

// What the program fills into a text it uses as a format.
enum class Fill { NONE, TEXT, NUMBER };

// Sample officers A, B, C (NOBODY passes none) and cities X, Y.
constexpr u32 A = 0, B = 1, C = 2, NOBODY = 3;
// These index Samples::cities as A, B and C index Samples::officers; X and A are both 0 but never
// meet in one list.
constexpr u32 X = 0, Y = 1;

// One text with what it is given and what it has to show. The named lists may be shorter than the
// passed ones: 26071 gets A and B but has to show B alone.
struct TextCase {
    u32 number;
    // The order matters because a text refers to its officers by position; swapping two would put
    // the wrong name into the sentence.
    std::vector<u32> officers;  // in the order the program passes them
    std::vector<u32> cities;
    std::vector<u32> named;  // officers whose names the text shows
    std::vector<u32> namedCities;
    // Rows that leave this out are complete once formatted and may contain no percent sign.
    Fill fill = Fill::NONE;
};

// The table serves two tests: one formats each row, the other takes its numbers as the list of
// known messages. A message that the events start or stop using therefore has to be added or
// removed here.
const TextCase TEXTS[] = {
    // The visitor: the ruler A, the visitor B.
    {26069, {A, B}, {}, {A, B}, {}},
    {26070, {A}, {}, {A}, {}},
    {26071, {A, B}, {}, {B}, {}},
    {26072, {A}, {}, {}, {}},
    {26073, {A}, {}, {A}, {}},
    {26074, {A}, {}, {}, {}},
    {26075, {A}, {}, {A}, {}},
    {26076, {A}, {}, {}, {}},
    {26077, {A}, {}, {A}, {}, Fill::TEXT},
    // The advisor's matters: the ruler A, the officer concerned B, the advisor C.
    {29000, {A}, {}, {}, {}},
    {29001, {A, B}, {}, {B}, {}},
    {29002, {A}, {}, {}, {}},
    {29003, {A, B}, {}, {B}, {}},
    {29004, {A, NOBODY}, {}, {}, {}},
    {29005, {A, B}, {}, {B}, {}},
    {29006, {A, B}, {}, {B}, {}},
    {29007, {A, B}, {}, {B}, {}},
    {29008, {A, NOBODY}, {}, {}, {}},
    {29009, {A, B}, {}, {B}, {}},
    {29010, {B}, {}, {B}, {}},
    {29011, {A, B}, {}, {B}, {}},
    {29012, {A, B}, {}, {B}, {}},
    {29013, {A, B}, {}, {}, {}},
    {29014, {B}, {}, {B}, {}},
    {29015, {A, B}, {}, {B}, {}},
    {29016, {}, {}, {}, {}},
    {29017, {C, A}, {}, {A}, {}},
    {29018, {C, A}, {}, {}, {}},
    {29019, {C, A}, {}, {A}, {}},
    {29020, {C, A}, {}, {}, {}},
    {29021, {C, A}, {}, {}, {}},
    {29022, {C, A}, {}, {A}, {}},
    {29023, {C, A}, {}, {}, {}},
    {29024, {B, A}, {}, {A}, {}},
    {29025, {B, A}, {}, {A}, {}},
    {29026, {B, A}, {}, {A}, {}},
    {29027, {B, A}, {}, {A}, {}},
    {29028, {B, A}, {}, {}, {}},
    {29029, {B, A}, {}, {A}, {}},
    {29030, {B, A}, {}, {}, {}},
    {29032, {A}, {}, {A}, {}},
    {29033, {}, {}, {}, {}},
    {29034, {}, {}, {}, {}},
    {29035, {A}, {}, {A}, {}},
    {29036, {B, A}, {}, {B, A}, {}},
    {29037, {}, {}, {}, {}},
    {29038, {B}, {}, {B}, {}},
    {29039, {B, A}, {}, {B}, {}},
    // Newcomers: the ruler A, the newcomer B, his parent C.
    {19002, {A, B}, {}, {A, B}, {}},
    {19003, {A, B}, {}, {A, B}, {}},
    {19004, {B, A, C}, {}, {A, C}, {}},
    {19007, {B, A, NOBODY}, {}, {A}, {}},
    {19008, {B, A, C}, {}, {A, C}, {}},
    {19011, {B, A, C}, {}, {A, C}, {}},
    // Migrations from X to Y: the teller B (or the ruler again), the ruler A.
    {19014, {A, A}, {X, Y}, {A}, {X, Y}, Fill::NUMBER},
    {19015, {A, A}, {X, Y}, {}, {X, Y}, Fill::NUMBER},
    {19016, {A, A}, {X, Y}, {}, {X, Y}, Fill::NUMBER},
    {19017, {B, A}, {X, Y}, {A}, {X, Y}, Fill::NUMBER},
    {19018, {B, A}, {X, Y}, {A}, {X, Y}, Fill::NUMBER},
    // Succession: the heir or the dead ruler A; in the talks the retainers A and B and the
    // person's ruler C.
    {20069, {A}, {}, {A}, {}, Fill::TEXT},
    {20071, {A}, {}, {A}, {}},
    {20076, {A, B}, {}, {A, B}, {}},
    {20077, {}, {}, {}, {}},
    {20078, {}, {}, {}, {}},
    {20079, {}, {}, {}, {}},
    {20080, {}, {}, {}, {}},
    {20081, {A, C}, {}, {}, {}},
    {20082, {C}, {}, {C}, {}},
    {20083, {A, C}, {}, {C}, {}},
    {20084, {}, {}, {}, {}},
    {20085, {}, {}, {}, {}},
    {20086, {C}, {}, {}, {}},
    {20087, {}, {}, {}, {}},
    {20088, {}, {}, {}, {}},
    {20089, {}, {}, {}, {}},
    {20090, {}, {}, {}, {}},
    {20091, {}, {}, {}, {}},
    {20092, {A, C}, {}, {A, C}, {}},
    {20093, {B, C}, {}, {C}, {}},
    {20094, {B}, {}, {B}, {}},
    {20095, {A, C}, {}, {C}, {}},
    {20096, {}, {}, {}, {}},
    {20097, {A, C}, {}, {C}, {}},
    {20098, {}, {}, {}, {}},
    {20099, {}, {}, {}, {}},
    {20100, {}, {}, {}, {}},
    {20101, {}, {}, {}, {}},
    {20102, {}, {}, {}, {}},
    {20103, {C, A, B}, {}, {C}, {}},
    {20104, {}, {}, {}, {}},
    {20105, {A}, {}, {A}, {}},
    {20106, {C}, {}, {}, {}},
    {20107, {C}, {}, {}, {}},
    {20108, {A, B}, {}, {A, B}, {}},
    // History: the person's ruler A, his planted agent B.
    {30045, {A, B}, {}, {A, B}, {}},
};

// These are run and not formatted, so they stand apart from TEXTS. Together the two lists must
// match exactly the numbers found in the events' sources.
const u32 HISTORICAL_SCRIPTS[] = {30062, 30063, 30064, 30065, 30066, 30067, 41092, 41093, 41094, 41095,
                                  42084, 42085, 42086, 42087, 42088, 42089, 43110, 43111, 43112, 46099,
                                  46100, 46101, 46102, 47092, 47093, 47094, 47095, 47096, 47097, 48079,
                                  48080, 48081, 48082, 48083, 48084, 49098, 49099, 49100, 49101, 49102,
                                  49104, 50063, 50064, 50065, 50066, 50067, 51040, 51041, 51042};

// Sample people with names of the longest kind, the two cities of the longest names, and an
// officer that every variable names beforehand (no text may show him: each names only what it
// is given).
struct Samples {
    // Sets up the names once, so that table rows can speak of A or X without knowing officer or
    // city numbers. The sample for NOBODY holds NONE, which lets a row pass a missing officer like
    // any other.
    explicit Samples(WorldFixture& world)
    {
        u32 f = world.AddForce(10, {.name = "欧阳长风"});
        officers[A] = GetForceRuler(f);
        officers[B] = world.AddOfficer(f, 10, {.name = "司马青云"});
        officers[C] = world.AddOfficer(f, 10, {.name = "上官明月"});
        officers[NOBODY] = NONE;
        stale = world.AddOfficer(f, 10, {.name = "旧日名字"});
        std::vector<u32> byLength;
        for (u32 c = 1; c <= MAX_CITIES; ++c) {
            byLength.push_back(c);
        }
        // The lengths are byte counts of the GBK names, longest first. The sort is stable, so
        // among equally long names the lower city number wins and the choice stays the same from
        // run to run.
        std::stable_sort(byLength.begin(), byLength.end(),
                         [](u32 a, u32 b) { return std::strlen(GetCityName(a)) > std::strlen(GetCityName(b)); });
        cities[X] = byLength[0];
        cities[Y] = byLength[1];
    }
    // NOBODY has no name to look up, so it may stand among a row's officers but not in its named
    // list.
    std::string Name(u32 sample) const { return GbkToUtf8(GetOfficerName(officers[sample])); }
    std::string CityName(u32 sample) const { return GbkToUtf8(GetCityName(cities[sample])); }

    u32 officers[4] = {};
    u32 cities[2] = {};
    u32 stale = NONE;
};

// The text must not have reached the end of the message buffer.
void ExpectWhole(const char* text, u32 number)
{
    // Two checks for one danger: the engine's own flag that its output ran full, and a length that
    // keeps clear of the last bytes of the buffer.
    EXPECT_FALSE(g_messageEngine.outputFull) << number;
    EXPECT_LT(std::strlen(text), MESSAGE_TEXT_SIZE - 2) << number;
}

// Each row is formatted as the program would do it, then searched for the names it owes the
// reader. An old name left in a variable, or a percent sign in a finished text, fails the row.
TEST(FreeEventMessages, EveryTextFormatsWithItsArgumentsAndShowsThem)
{
    WorldFixture world;
    UseFreeSetMessages();
    Samples s(world);
    for (const TextCase& t : TEXTS) {
        SCOPED_TRACE(t.number);
        ASSERT_TRUE(IsFreeSetMessage(t.number));
        // The variables are refilled for every row, because formatting the previous one may have
        // changed them. A text that reads a variable it was not given then shows the stale name,
        // and the search below finds it.
        std::fill(std::begin(g_messageOfficerVars), std::end(g_messageOfficerVars), s.stale);
        std::vector<u32> officers;
        for (u32 o : t.officers) {
            officers.push_back(s.officers[o]);
        }
        std::vector<u32> cities;
        for (u32 c : t.cities) {
            cities.push_back(s.cities[c]);
        }
        const char* gbk = FormatMessageOfficersCities(t.number, officers, cities);
        ExpectWhole(gbk, t.number);
        // The names to look for come as UTF-8 from Samples, so the text is converted before any
        // search.
        std::string text = GbkToUtf8(gbk);
        EXPECT_FALSE(text.empty());
        EXPECT_EQ(text.find(GbkToUtf8(GetOfficerName(s.stale))), std::string::npos) << text;
        for (u32 o : t.named) {
            EXPECT_NE(text.find(s.Name(o)), std::string::npos) << text;
        }
        for (u32 c : t.namedCities) {
            EXPECT_NE(text.find(s.CityName(c)), std::string::npos) << text;
        }
        // A leftover percent sign would show up on screen, or be taken for a placeholder if the
        // text were used as a format. Rows with a fill keep theirs until it is replaced below.
        if (t.fill == Fill::NONE) {
            EXPECT_EQ(text.find('%'), std::string::npos) << text;
            continue;
        }
        // The longest fill the program gives: a title, or a number of people in hundreds.
        char filled[MESSAGE_TEXT_SIZE];
        std::string format(gbk);
        i32 n = t.fill == Fill::TEXT ? FormatStringBounded(filled, sizeof filled, format.c_str(), "皇帝"_gbk)
                                     : FormatStringBounded(filled, sizeof filled, format.c_str(), 29999u);
        std::string out = GbkToUtf8(filled);
        // The cast makes a negative result a huge number, so a failed format is rejected by the
        // same comparison as one that filled the buffer.
        EXPECT_LT(static_cast<size_t>(n), sizeof filled - 1);
        EXPECT_NE(out.find(t.fill == Fill::TEXT ? "皇帝" : "29999"), std::string::npos) << out;
        EXPECT_EQ(out.find('%'), std::string::npos) << out;
    }
}

// Every message number the events' code names is one of the texts or scripts above; amounts
// of gold, food and people written with five digits are no messages.
TEST(FreeEventMessages, EveryNumberTheEventsUseIsInTheFreeSet)
{
    // Known numbers come from the two tables above, used ones from the source text. Comparing both
    // ways catches a message the events name without an entry here, and an entry here that no
    // event names.
    std::set<u32> known;
    for (const TextCase& t : TEXTS) {
        known.insert(t.number);
    }
    known.insert(std::begin(HISTORICAL_SCRIPTS), std::end(HISTORICAL_SCRIPTS));
    const std::set<u32> amounts = {10000, 20000, 30000};
    // Finds five digits that stand alone, with or without a u behind them: 29036u gives 29036,
    // while 100000 or a name with digits in it gives nothing. The pattern has no way to look
    // behind, so the character before the number is matched too and the number itself is the
    // second group.
    const std::regex number("(^|[^0-9A-Za-z_])([0-9]{5})u?(?![0-9A-Za-z_])");
    std::set<u32> used;
    // The files are read as plain text, comments included, so a five-digit number in one of their
    // comments counts as a used message as well.
    for (const char* file : {"src/flow/force_events.cpp", "src/flow/yearly_events.cpp", "src/flow/succession.cpp",
                             "src/flow/historical_events.cpp", "src/flow/later_officers.cpp"}) {
        std::string source = ReadSourceFile(file);
        for (auto it = std::sregex_iterator(source.begin(), source.end(), number); it != std::sregex_iterator(); ++it) {
            u32 n = static_cast<u32>(std::stoul((*it)[2].str()));
            if (amounts.count(n) == 0) {
                // Recorded even when unknown, so that a missing entry shows in this check with its
                // file and again in the comparison of the sets.
                used.insert(n);
                EXPECT_EQ(known.count(n), 1u) << n << " in " << file << " is not among the known messages";
            }
        }
    }
    EXPECT_EQ(used, known) << "a text or script above that the events do not use";
    // The texts are checked for presence by the formatting test; the scripts are not formatted
    // there, so their presence is checked here.
    for (u32 n : HISTORICAL_SCRIPTS) {
        EXPECT_TRUE(IsFreeSetMessage(n)) << n;
    }
}

// The scripts' own texts (messages 100 and up of the history blocks), with officers 1 to 4 and
// cities 1 and 2 of the longest names.
TEST(FreeEventMessages, TheHistoricalStoriesFitTheirBuffer)
{
    WorldFixture world;
    UseFreeSetMessages();
    Samples s(world);
    // The stale officer is the fourth, since these stories may refer to four people; his name is
    // as long as the other three.
    const u32 officers[] = {s.officers[A], s.officers[B], s.officers[C], s.stale};
    const u32 cities[] = {s.cities[X], s.cities[Y]};
    u32 stories = 0;
    for (u32 block : {30u, 41u, 42u, 43u, 46u, 47u, 48u, 49u, 50u, 51u}) {
        // For block 30 this covers 30100 to 30199. Some scripts, such as 43110 and 46100, lie in
        // that part of their block, which is why the list of scripts is consulted before a number
        // is taken for a story.
        for (u32 n = block * 1000 + 100; n < block * 1000 + 200; ++n) {
            if (!IsFreeSetMessage(n) ||
                std::count(std::begin(HISTORICAL_SCRIPTS), std::end(HISTORICAL_SCRIPTS), n) != 0) {
                continue;
            }
            ++stories;
            const char* text = FormatMessageOfficersCities(n, officers, cities);
            ExpectWhole(text, n);
            EXPECT_GT(std::strlen(text), 0u) << n;
        }
    }
    // Guards against a passing test that checked nothing, for example because the numbers had
    // moved out of the range searched.
    EXPECT_GT(stories, 100u);
}

// The interpreter looks for its structure words (the byte 5 twice) byte by byte while it skips
// a branch, so a historical script has no officer variable 5 and no message number whose low
// byte is 5; it ends an {if} without {open} at the next {end}, so only the top level has one;
// and it takes the word after a condition as the condition's {open}.
TEST(FreeEventMessages, HistoricalScriptsKeepTheBytesTheInterpreterSkipsBy)
{
    // The first pattern picks out whatever stands in braces, the second the words inside it. The
    // checks work on the readable source of the blocks, not on the bytes the interpreter will see.
    const std::regex code("\\{([^}]*)\\}");
    const std::regex word("[A-Za-z_0-9]+");
    for (u32 block : {30u, 41u, 42u, 43u, 46u, 47u, 48u, 49u, 50u, 51u}) {
        std::string file = "data/messages/block" + std::to_string(block) + ".txt";
        // Comments blanked out, the lines kept for the messages' line numbers.
        std::string source = std::regex_replace(ReadSourceFile(file), std::regex("(^|\n)[ \t]*#[^\n]*"), "$1");
        int depth = 0;
        u32 line = 1;
        size_t at = 0;
        for (auto it = std::sregex_iterator(source.begin(), source.end(), code); it != std::sregex_iterator(); ++it) {
            // Adds the line ends since the previous code instead of counting from the top each
            // time. It serves the failure messages, and is right only because the comments were
            // blanked without removing their line ends.
            line += static_cast<u32>(std::count(source.begin() + at, source.begin() + it->position(), '\n'));
            at = it->position();
            std::string inner = (*it)[1].str();
            for (auto w = std::sregex_iterator(inner.begin(), inner.end(), word); w != std::sregex_iterator(); ++w) {
                std::string token = w->str();
                EXPECT_NE(token, "o5") << file << ":" << line;
                // A message number is stored in two bytes, and the remainder by 256 is its low
                // one. So 47109, which is 184 * 256 + 5, would be refused, while 47108 passes.
                if (token.size() == 5 && std::all_of(token.begin(), token.end(), ::isdigit)) {
                    EXPECT_NE(std::stoul(token) % 256, 5u) << file << ":" << line;
                }
            }
            // Depth counts the open blocks around the current code. It has to be kept up to date
            // before an {if} is judged, since the rule for an {if} without {open} differs inside a
            // block.
            if (inner == "open") {
                ++depth;
            } else if (inner == "close") {
                --depth;
            } else if (inner.rfind("if ", 0) == 0) {
                // Six characters are just enough to hold {open}, so the comparison is exact. The
                // longer {close} is cut to {close, which is why the words below are written
                // without their closing brace and compared as prefixes.
                std::string rest = source.substr(it->position() + it->length(), 6);
                EXPECT_TRUE(depth == 0 || rest == "{open}")
                    << file << ":" << line << " an {if} without {open} in a block";
                // The word after a condition is taken as its {open}, whatever it is.
                for (const char* taken : {"{end}", "{close", "{else"}) {
                    EXPECT_NE(rest.rfind(taken, 0), 0u)
                        << file << ":" << line << " " << taken << " right after an {if}";
                }
            }
        }
        // A block left open or closed twice would shift the depth for the rest of the file, and
        // with it the judgement of the {if} codes after it.
        EXPECT_EQ(depth, 0) << file;
    }
}

// ---- The historical scripts ------------------------------------------------------------------

// The people of a script's case, each given his person number as he is placed.
class Cast {
public:
    // The world is held by reference and has to outlive the Cast.
    explicit Cast(WorldFixture& world) : world_(world) {}

    // Returns the officer, not the force. Callers that need the force ask GetOfficerForce for it,
    // and the other helpers take this officer as the sign of whom to serve or enrich.
    u32 Ruler(u32 person, u32 city, const OfficerSpec& spec = {})
    {
        return As(person, GetForceRuler(world_.AddForce(city, spec)));
    }
    // The force is read from the ruler passed, so he has to be placed before those who serve him.
    u32 Serving(u32 person, u32 ruler, u32 city, const OfficerSpec& spec = {})
    {
        return As(person, world_.AddOfficer(GetOfficerForce(ruler), city, spec));
    }
    u32 Free(u32 person, u32 city, const OfficerSpec& spec = {})
    {
        return As(person, world_.AddFreeOfficer(city, spec));
    }
    u32 Undiscovered(u32 person, u32 city, const OfficerSpec& spec = {})
    {
        return As(person, world_.AddUndiscoveredOfficer(city, spec));
    }
    // The city the ruler was placed in is his already and is not listed: a ruler in 10 given {11,
    // 12} holds three.
    void Cities(u32 ruler, std::initializer_list<u32> cities)
    {
        for (u32 c : cities) {
            world_.GiveCity(GetOfficerForce(ruler), c);
        }
    }
    // Ten loyal cities and fame enough to proclaim himself.
    void Mighty(u32 ruler)
    {
        u32 f = GetOfficerForce(ruler);
        // Takes unowned cities from number 1 upwards until the force holds ten, counting those it
        // had before. Cities of other forces are left alone, so two rulers can be made mighty in
        // one world, one after the other.
        for (u32 c = 1; GetForceCityCount(f) < 10 && c <= MAX_CITIES; ++c) {
            if (IsCityUnowned(c)) {
                world_.GiveCity(f, c);
            }
        }
        for (u32 c = 1; c <= MAX_CITIES; ++c) {
            if (GetCityOwner(c) == f) {
                SetCityLoyalty(c, 100);
            }
        }
        SetForceStoredFame(f, 1000);
        // The stored fame of 1000 is not what is checked here but the force's resulting fame, so a
        // change in how that is worked out shows up at this line and not as a puzzling script
        // result.
        EXPECT_GE(GetForceFame(f), 700u);
    }
    static void Player(u32 ruler) { SetForcePlayerControlled(GetOfficerForce(ruler)); }
    // Sets the date without running anything a passing month would bring, so a case can jump to
    // the month its script waits for.
    static void Date(u32 year, u32 month)
    {
        SetYear(year);
        g_worldHeader.month = static_cast<u8>(month);
    }
    // No list is asked for, hence the null pointer; the returned count is enough.
    static u32 GetForceCityCount(u32 force) { return ListForceCities(CITY_QUERY_SAME_OWNER, force, nullptr); }

private:
    // Gives the officer the person number by which the scripts look for their people. Nothing
    // stops two officers from getting the same number, so a case must use each once.
    static u32 As(u32 person, u32 officer)
    {
        GetOfficerProfile(officer)->personId = static_cast<u16>(person);
        return officer;
    }
    WorldFixture& world_;
};

// The number of officers has to be spelled out in each call, as a braced list cannot be built from
// a vector. Scripts here take none, one or four; another count fails the test and returns 0, so a
// new kind of script needs its own branch.
u32 RunScript(u32 number, const std::vector<u32>& officers)
{
    switch (officers.size()) {
        case 0: return RunEventScript(number);
        case 1: return RunEventScript(number, {officers[0]});
        case 4: return RunEventScript(number, {officers[0], officers[1], officers[2], officers[3]});
        default: ADD_FAILURE() << "no script is run with " << officers.size() << " officers"; return 0;
    }
}

// One world and the outcome a script must have in it. Neighbouring cases for a script differ in as
// little as possible, so that the difference explains the result.
struct ScriptCase {
    const char* what;
    u32 script;
    // Builds the world; returns the officers the program passes to the script.
    std::function<std::vector<u32>(Cast&)> setup;
    // The answers are used in order, 1 for yes and 0 for no. The list must be exact: an answer
    // left over fails the case, and so does a question beyond them.
    std::vector<int> answers;  // the person's answers, every one of them asked for
    u32 result;
    // With true, a second run must return 0 and say nothing, even when the first ended in a
    // refusal. It is false where the conditions were not met at first, and for events that may
    // come again, such as the comet or the drought.
    bool once = true;  // a second run in the same world tells nothing
};

using Officers = std::vector<u32>;

// The results are the scripts' own outcome numbers and have no common meaning apart from 0, which
// is also what a script returns when it does not apply. A case without a date runs in February
// 195.
const ScriptCase SCRIPT_CASES[] = {
    // Group 1.
    {"a ruler feasts his people",
     30062,
     [](Cast& w) {
         SetForceStoredFame(GetOfficerForce(w.Ruler(59, 10)), 800);
         return Officers{};
     },
     {},
     1},
    {"a ruler swears in spring",
     30063,
     [](Cast& w) {
         w.Ruler(35, 10);
         // The test sets February before calling the setup, so this March replaces it; the same
         // holds for the other cases that set a date.
         Cast::Date(195, 3);
         return Officers{};
     },
     {},
     1},
    {"all who swore are there",
     30066,
     [](Cast& w) {
         u32 r = w.Ruler(35, 10);
         for (u32 p : {1u, 8u, 22u, 3u, 14u}) {
             w.Serving(p, r, 10);
         }
         SetEventFlag(21);
         return Officers{};
     },
     {},
     1},
    {"the second of them is gone",
     30066,
     [](Cast& w) {
         // The cast is that of the case before without person 8, and his absence alone turns
         // outcome 1 into 2.
         u32 r = w.Ruler(35, 10);
         for (u32 p : {1u, 22u, 3u, 14u}) {
             w.Serving(p, r, 10);
         }
         SetEventFlag(21);
         return Officers{};
     },
     {},
     2},
    {"bandits cleared by a ruler of three cities",
     30064,
     [](Cast& w) {
         w.Cities(w.Ruler(63, 10), {11, 12});
         return Officers{};
     },
     {},
     1},
    {"a ruler of two cities",
     30064,
     [](Cast& w) {
         // Cities 10 and 11 make two, one fewer than in the case above, and the script stays
         // silent.
         w.Cities(w.Ruler(63, 10), {11});
         return Officers{};
     },
     {},
     0,
     false},
    {"city 1 seized, both officials killed",
     30065,
     [](Cast& w) {
         // The ruler sits in city 2, away from the officers in city 1. Person 85 has a loyalty of
         // 50 here; with 90, in the third case of this script, nothing happens.
         u32 r = w.Ruler(900, 2);
         w.Serving(85, r, 1, {.loyalty = 50});
         w.Serving(320, r, 1);
         w.Serving(491, r, 1);
         return Officers{};
     },
     {},
     4},
    {"a person talks the rebel round",
     30065,
     [](Cast& w) {
         u32 r = w.Ruler(900, 2);
         w.Serving(85, r, 1, {.loyalty = 50});
         w.Serving(320, r, 1);
         Cast::Player(r);
         return Officers{};
     },
     {1},
     1},
    {"a loyal officer in city 1",
     30065,
     [](Cast& w) {
         w.Serving(85, w.Ruler(900, 2), 1, {.loyalty = 90});
         return Officers{};
     },
     {},
     0,
     false},
    {"the ruins of the capital",
     30067,
     [](Cast&) {
         SetEventFlag(37);
         return Officers{};
     },
     {},
     1},
    // Group 2.
    {"the second proclaimer",
     41092,
     [](Cast& w) {
         w.Mighty(w.Ruler(60, 10));
         Cast::Date(195, 1);
         return Officers{};
     },
     {},
     2},
    {"the first proclaimer",
     41092,
     [](Cast& w) {
         // Both rulers could proclaim themselves. Person 60 alone gave outcome 2, so the 1
         // expected here shows that person 59 comes first.
         w.Mighty(w.Ruler(59, 10));
         w.Mighty(w.Ruler(60, 20));
         Cast::Date(195, 1);
         return Officers{};
     },
     {},
     1},
    {"a proclaimer",
     41093,
     [](Cast& w) {
         w.Mighty(w.Ruler(35, 10));
         Cast::Date(195, 1);
         return Officers{};
     },
     {},
     1},
    {"a person puts the throne off",
     41093,
     [](Cast& w) {
         u32 r = w.Ruler(35, 10);
         w.Mighty(r);
         Cast::Player(r);
         Cast::Date(195, 1);
         return Officers{};
     },
     {0},
     0,
     false},
    {"not in the first month",
     41093,
     [](Cast& w) {
         // The same ruler as in the case that succeeds, one month later: February instead of
         // January is enough to stop it.
         w.Mighty(w.Ruler(35, 10));
         Cast::Date(195, 2);
         return Officers{};
     },
     {},
     0,
     false},
    {"a proclaimer",
     41094,
     [](Cast& w) {
         w.Mighty(w.Ruler(63, 10));
         Cast::Date(195, 1);
         return Officers{};
     },
     {},
     1},
    {"the seal without a rival",
     42089,
     [](Cast& w) {
         TransferItem(SEAL_ITEM, w.Ruler(31, 10));
         Cast::Date(195, 1);
         return Officers{};
     },
     {},
     1},
    {"the seal denounced",
     42089,
     [](Cast& w) {
         // The seal changes hands as before; the presence of person 62 as a ruler is what brings
         // the denouncement.
         TransferItem(SEAL_ITEM, w.Ruler(31, 10));
         w.Ruler(62, 20);
         Cast::Date(195, 1);
         return Officers{};
     },
     {},
     2},
    // Group 3: the ruler of most of the realm is given.
    {"an ambitious ruler takes the throne",
     42084,
     [](Cast& w) {
         // A computer ruler decides by his ambition, 12 against 2 in these two cases. A person's
         // ruler is asked instead, and his answer leads to the same two outcomes.
         u32 r = w.Ruler(700, 10);
         SetOfficerAmbition(r, 12);
         return Officers{r};
     },
     {},
     1},
    {"a modest ruler declines",
     42084,
     [](Cast& w) {
         u32 r = w.Ruler(700, 10);
         SetOfficerAmbition(r, 2);
         return Officers{r};
     },
     {},
     2},
    {"a person takes the throne",
     42084,
     [](Cast& w) {
         u32 r = w.Ruler(700, 10);
         Cast::Player(r);
         return Officers{r};
     },
     {1},
     1},
    {"a person declines",
     42084,
     [](Cast& w) {
         u32 r = w.Ruler(700, 10);
         Cast::Player(r);
         return Officers{r};
     },
     {0},
     2},
    {"an emperor already",
     42084,
     [](Cast& w) {
         u32 r = w.Ruler(700, 10);
         SetForceEmperorTitle(GetOfficerForce(r));
         return Officers{r};
     },
     {},
     0,
     false},
    // Group 4.
    {"an officer lured away between computers",
     47092,
     [](Cast& w) {
         // Person 59 lures person 38 away from person 35. Of the next two cases the first puts the
         // question to the schemer and the second to the master, and the last breaks the scheme
         // through a compatibility of 60.
         w.Ruler(59, 10);
         w.Serving(38, w.Ruler(35, 20), 20);
         return Officers{};
     },
     {},
     3},
    {"a person lets the scheme be",
     47092,
     [](Cast& w) {
         Cast::Player(w.Ruler(59, 10));
         w.Serving(38, w.Ruler(35, 20), 20);
         return Officers{};
     },
     {0},
     1},
    {"a person keeps his officer",
     47092,
     [](Cast& w) {
         w.Ruler(59, 10);
         u32 b = w.Ruler(35, 20);
         Cast::Player(b);
         w.Serving(38, b, 20);
         return Officers{};
     },
     {0},
     2},
    {"between rulers who do not get on",
     47092,
     [](Cast& w) {
         w.Ruler(59, 10);
         w.Serving(38, w.Ruler(35, 20), 20, {.compatibility = 60});
         return Officers{};
     },
     {},
     1},
    {"the first visit",
     43110,
     [](Cast& w) {
         // The officers are passed as ruler, persons 1 and 0, and the recluse. The ruler is made
         // first because the others take their force from him; the elements of a braced list are
         // then evaluated from left to right.
         u32 r = w.Ruler(35, 10);
         return Officers{r, w.Serving(1, r, 10), w.Serving(0, r, 10), w.Free(44, 12)};
     },
     {},
     2},
    {"a person leaves the recluse be",
     43110,
     [](Cast& w) {
         u32 r = w.Ruler(35, 10);
         Cast::Player(r);
         return Officers{r, w.Serving(1, r, 10), w.Serving(0, r, 10), w.Free(44, 12)};
     },
     {0},
     0},
    {"the second visit",
     43111,
     [](Cast& w) {
         u32 r = w.Ruler(35, 10);
         // The flag opens the second visit without the first being run, as 32 does for the third.
         // The chain of all three is tested in the FreeHistory group below.
         SetEventFlag(31);
         return Officers{r, w.Serving(1, r, 10), w.Serving(0, r, 10), w.Undiscovered(44, 12)};
     },
     {},
     2},
    {"the third visit, gladly",
     43112,
     [](Cast& w) {
         u32 r = w.Ruler(35, 10);
         SetEventFlag(32);
         return Officers{r, w.Serving(1, r, 10), w.Serving(0, r, 10), w.Free(44, 12)};
     },
     {},
     3},
    {"the third visit, with misgivings",
     43112,
     [](Cast& w) {
         u32 r = w.Ruler(35, 10);
         // The one difference from the case above is the recluse's compatibility of 70, which
         // changes the outcome from 3 to 4.
         SetEventFlag(32);
         return Officers{r, w.Serving(1, r, 10), w.Serving(0, r, 10), w.Free(44, 12, {.compatibility = 70})};
     },
     {},
     4},
    {"the recluse serves already",
     43112,
     [](Cast& w) {
         u32 r = w.Ruler(35, 10);
         SetEventFlag(32);
         return Officers{r, w.Serving(1, r, 10), w.Serving(0, r, 10), w.Serving(44, r, 10)};
     },
     {},
     0,
     false},
    // Group 5: person 67, his heir person 2, persons 170 and 266.
    {"the heir turns",
     46099,
     [](Cast& w) {
         // The heir's loyalty decides: 50 makes him turn, 90 in the next case leaves the house as
         // it was.
         u32 r = w.Ruler(67, 10);
         return Officers{r, w.Serving(2, r, 10, {.loyalty = 50}), w.Serving(170, r, 10), w.Serving(266, r, 10)};
     },
     {},
     3},
    {"the heir stays loyal",
     46099,
     [](Cast& w) {
         u32 r = w.Ruler(67, 10);
         return Officers{r, w.Serving(2, r, 10, {.loyalty = 90}), w.Serving(170, r, 10), w.Serving(266, r, 10)};
     },
     {},
     0},
    {"a minister put to death",
     46100,
     [](Cast& w) {
         u32 r = w.Ruler(67, 10);
         SetEventFlag(13);
         Cast::Date(195, 10);
         return Officers{r, w.Serving(2, r, 10), w.Serving(170, r, 10), w.Serving(266, r, 10)};
     },
     {},
     2},
    {"the heir passed over",
     46101,
     [](Cast& w) {
         u32 r = w.Ruler(67, 10);
         SetEventFlag(14);
         return Officers{r, w.Serving(2, r, 10), w.Serving(170, r, 10), w.Serving(266, r, 10)};
     },
     {},
     3},
    {"a person names his heir",
     46101,
     [](Cast& w) {
         u32 r = w.Ruler(67, 10);
         Cast::Player(r);
         SetEventFlag(14);
         return Officers{r, w.Serving(2, r, 10), w.Serving(170, r, 10), w.Serving(266, r, 10)};
     },
     {1},
     0},
    {"the heir's coup, one favourite dies",
     46102,
     [](Cast& w) {
         // Persons 118 and 439 are the favourites. With the first alone the outcome is 2, with
         // both it is 4.
         u32 r = w.Ruler(67, 10);
         w.Serving(2, r, 10, {.loyalty = 50});
         w.Serving(118, r, 10);
         SetEventFlag(13);
         return Officers{};
     },
     {},
     2},
    {"the coup, both favourites die",
     46102,
     [](Cast& w) {
         u32 r = w.Ruler(67, 10);
         w.Serving(2, r, 10, {.loyalty = 50});
         w.Serving(118, r, 10);
         w.Serving(439, r, 10);
         SetEventFlag(15);
         return Officers{};
     },
     {},
     4},
    {"a person forestalls the coup",
     46102,
     [](Cast& w) {
         u32 r = w.Ruler(67, 10);
         Cast::Player(r);
         w.Serving(2, r, 10, {.loyalty = 50});
         SetEventFlag(14);
         return Officers{};
     },
     {1},
     0},
    // Group 6.
    {"the coalition called",
     42085,
     [](Cast& w) {
         u32 a = w.Ruler(59, 10);
         u32 t = w.Ruler(67, 20);
         // With city 20 this makes eight cities. The grudge of 60 set after it is the part the
         // next case leaves out, and without it no coalition forms.
         w.Cities(t, {21, 22, 23, 24, 25, 26, 27});
         SetForceHostility(GetOfficerForce(a), GetOfficerForce(t), 60);
         return Officers{};
     },
     {},
     1},
    {"no grudge, no coalition",
     42085,
     [](Cast& w) {
         w.Ruler(59, 10);
         w.Cities(w.Ruler(67, 20), {21, 22, 23, 24, 25, 26, 27});
         return Officers{};
     },
     {},
     0,
     false},
    {"a person joins the coalition", 42086, [](Cast& w) { return Officers{w.Ruler(52, 10)}; }, {1}, 1, false},
    {"a person stays out of it", 42086, [](Cast& w) { return Officers{w.Ruler(52, 10)}; }, {0}, 0, false},
    {"the coalition marches",
     42087,
     [](Cast&) {
         SetEventFlag(35);
         return Officers{};
     },
     {},
     1},
    {"the capital burned",
     42088,
     [](Cast& w) {
         w.Cities(w.Ruler(67, 11), {13});
         SetEventFlag(35);
         return Officers{};
     },
     {},
     1},
    {"the capital held on good counsel",
     42088,
     [](Cast& w) {
         u32 r = w.Ruler(67, 11);
         w.Cities(r, {13});
         // An adviser of intelligence 85 turns the burning into a defence. For a person's ruler
         // the same outcome comes from the answer 0.
         w.Serving(170, r, 11, {.intelligence = 85});
         SetEventFlag(35);
         return Officers{};
     },
     {},
     2},
    {"a person holds his capital",
     42088,
     [](Cast& w) {
         u32 r = w.Ruler(67, 11);
         w.Cities(r, {13});
         Cast::Player(r);
         SetEventFlag(35);
         return Officers{};
     },
     {0},
     2},
    // Group 7.
    {"a palace",
     47093,
     [](Cast& w) {
         // A computer's ruler gets both the gold and the ambition. In the next case no ambition is
         // set, since the person's answer decides.
         u32 r = w.Ruler(59, 10);
         SetForceGold(GetOfficerForce(r), 20000);
         SetOfficerAmbition(r, 10);
         return Officers{};
     },
     {},
     1},
    {"a person spares his treasury",
     47093,
     [](Cast& w) {
         u32 r = w.Ruler(59, 10);
         SetForceGold(GetOfficerForce(r), 20000);
         Cast::Player(r);
         return Officers{};
     },
     {0},
     0},
    {"a market in city 7",
     47094,
     [](Cast& w) {
         w.Ruler(59, 7);
         return Officers{};
     },
     {},
     1},
    {"city 7 held by another",
     47094,
     [](Cast& w) {
         // Person 59 is present in both market cases; what is missing here is his hold on city 7,
         // which belongs to another ruler.
         w.Ruler(59, 10);
         w.Ruler(900, 7);
         return Officers{};
     },
     {},
     0,
     false},
    {"the comet",
     47095,
     [](Cast&) {
         // The comet needs a date and nobody in the world, so the setup ignores the Cast it is
         // given.
         Cast::Date(193, 7);
         return Officers{};
     },
     {},
     1,
     false},
    {"a new law",
     47096,
     [](Cast& w) {
         w.Serving(104, w.Ruler(59, 10), 10);
         return Officers{};
     },
     {},
     1},
    {"a favourite promoted",
     47097,
     [](Cast& w) {
         u32 r = w.Ruler(71, 15);
         w.Cities(r, {41});
         w.Serving(83, r, 15);
         w.Serving(302, r, 15);
         return Officers{};
     },
     {},
     1},
    {"a warrior trains the garrison",
     41095,
     [](Cast& w) {
         w.Serving(44, w.Ruler(71, 39), 39, {.war = 80});
         return Officers{};
     },
     {},
     1},
    {"a lesser officer is held back",
     41095,
     [](Cast& w) {
         // Without a stated war ability the computer holds him back, where 80 was enough above. In
         // the next case the same officer goes because a person says so.
         w.Serving(44, w.Ruler(71, 39), 39);
         return Officers{};
     },
     {},
     2},
    {"a person sends him",
     41095,
     [](Cast& w) {
         u32 r = w.Ruler(71, 39);
         Cast::Player(r);
         w.Serving(44, r, 39);
         return Officers{};
     },
     {1},
     1},
    {"dikes for city 19",
     48079,
     [](Cast& w) {
         u32 r = w.Ruler(59, 19);
         SetForceGold(GetOfficerForce(r), 6000);
         w.Serving(322, r, 19);
         return Officers{};
     },
     {},
     1},
    {"no gold for dikes",
     48079,
     [](Cast& w) {
         // The force is given no gold, and the officer who would build the dikes is there in vain.
         w.Serving(322, w.Ruler(59, 19), 19);
         return Officers{};
     },
     {},
     0,
     false},
    {"grain taken",
     48080,
     [](Cast& w) {
         w.Ruler(62, 10);
         Cast::Date(195, 9);
         return Officers{};
     },
     {},
     1},
    {"a horse wins an officer over",
     48081,
     [](Cast& w) {
         // Item 27 must be with the officer passed to the script. The rider's loyalty decides the
         // rest: 70 is won over, 95 sends the horse back.
         u32 holder = w.Ruler(14, 16);
         TransferItem(27, holder);
         w.Serving(2, w.Ruler(900, 7), 7, {.loyalty = 70});
         return Officers{holder};
     },
     {},
     1},
    {"a loyal officer sends the horse back",
     48081,
     [](Cast& w) {
         u32 holder = w.Ruler(14, 16);
         TransferItem(27, holder);
         w.Serving(2, w.Ruler(900, 7), 7, {.loyalty = 95});
         return Officers{holder};
     },
     {},
     0},
    {"a person keeps his officer",
     48081,
     [](Cast& w) {
         // The person here is the master of the wooed officer, not the holder of the horse, so the
         // question goes to the side that stands to lose him.
         u32 holder = w.Ruler(14, 16);
         TransferItem(27, holder);
         u32 r = w.Ruler(900, 7);
         Cast::Player(r);
         w.Serving(2, r, 7, {.loyalty = 70});
         return Officers{holder};
     },
     {1},
     0},
    {"nobody holds the horse",
     48081,
     [](Cast& w) {
         // NONE stands for a horse without a holder; the script has to cope with a missing
         // officer.
         w.Free(2, 7);
         return Officers{NONE};
     },
     {},
     0,
     false},
    {"a recluse found",
     48083,
     [](Cast& w) {
         w.Ruler(35, 10);
         w.Undiscovered(108, 12);
         return Officers{};
     },
     {},
     1},
    {"a marriage",
     48082,
     [](Cast& w) {
         u32 a = w.Ruler(35, 10);
         u32 b = w.Ruler(73, 20);
         SetForceHostility(GetOfficerForce(b), GetOfficerForce(a), 50);
         return Officers{};
     },
     {},
     1},
    {"a person refuses the marriage",
     48082,
     [](Cast& w) {
         u32 a = w.Ruler(35, 10);
         u32 b = w.Ruler(73, 20);
         Cast::Player(b);
         // The hostility is set from the other side than in the case above, so the two together
         // show that a grudge of 50 in either direction allows the proposal.
         SetForceHostility(GetOfficerForce(a), GetOfficerForce(b), 50);
         return Officers{};
     },
     {0},
     0},
    {"a school",
     48084,
     [](Cast& w) {
         u32 r = w.Ruler(63, 10);
         for (u32 p : {29u, 211u, 122u}) {
             w.Serving(p, r, 10);
         }
         return Officers{};
     },
     {},
     1},
    {"treasure in city 11",
     49098,
     [](Cast& w) {
         w.Ruler(900, 11);
         return Officers{};
     },
     {},
     1},
    {"a poem",
     49099,
     [](Cast& w) {
         w.Free(12, 20);
         Cast::Date(195, 3);
         return Officers{};
     },
     {},
     1,
     false},
    {"a drought",
     49100,
     [](Cast&) {
         Cast::Date(195, 6);
         return Officers{};
     },
     {},
     1,
     false},
    {"raiders driven off",
     49101,
     [](Cast& w) {
         // The two are in different cities but one force, which is enough; in the next case each
         // rules a force of his own and nothing happens.
         w.Serving(148, w.Ruler(191, 10), 11);
         return Officers{};
     },
     {},
     1},
    {"two in different forces",
     49101,
     [](Cast& w) {
         w.Ruler(191, 10);
         w.Ruler(148, 20);
         return Officers{};
     },
     {},
     0,
     false},
    {"old friends meet",
     49102,
     [](Cast& w) {
         w.Serving(3, w.Ruler(1, 10), 12);
         return Officers{};
     },
     {},
     1},
    {"a calm ruler pardons",
     49104,
     [](Cast& w) {
         u32 r = w.Ruler(59, 10);
         SetOfficerCalmness(r, 6);
         w.Serving(43, r, 10);
         return Officers{};
     },
     {},
     2},
    {"a hasty ruler executes",
     49104,
     [](Cast& w) {
         u32 r = w.Ruler(59, 10);
         SetOfficerCalmness(r, 1);
         w.Serving(43, r, 10);
         return Officers{};
     },
     {},
     1},
    {"a person executes",
     49104,
     [](Cast& w) {
         u32 r = w.Ruler(59, 10);
         // A calmness of 7 would make a computer pardon, as 6 did above. The person's yes leads to
         // the execution all the same, so his answer replaces the test of character.
         SetOfficerCalmness(r, 7);
         Cast::Player(r);
         w.Serving(43, r, 10);
         return Officers{};
     },
     {1},
     1},
    {"a levy raised",
     50063,
     [](Cast& w) {
         u32 r = w.Ruler(900, 33);
         SetOfficerAmbition(r, 12);
         // The levy needs an advisor to propose it, and the last case of this script shows that
         // without one it does not come up. Ambition 12 accepts and 3 refuses.
         SetForceAdvisor(GetOfficerForce(r), w.Serving(901, r, 33));
         return Officers{};
     },
     {},
     1},
    {"a levy refused by a computer",
     50063,
     [](Cast& w) {
         u32 r = w.Ruler(900, 33);
         SetOfficerAmbition(r, 3);
         SetForceAdvisor(GetOfficerForce(r), w.Serving(901, r, 33));
         return Officers{};
     },
     {},
     2},
    {"a levy refused by a person",
     50063,
     [](Cast& w) {
         u32 r = w.Ruler(900, 33);
         Cast::Player(r);
         // A person's refusal has an outcome of its own, 3, apart from the computer's 2.
         SetForceAdvisor(GetOfficerForce(r), w.Serving(901, r, 33));
         return Officers{};
     },
     {0},
     3},
    {"no advisor, no levy",
     50063,
     [](Cast& w) {
         w.Ruler(900, 33);
         return Officers{};
     },
     {},
     0,
     false},
    {"an officer changes masters",
     50064,
     [](Cast& w) {
         w.Ruler(63, 10);
         w.Serving(16, w.Ruler(900, 20), 20);
         return Officers{};
     },
     {},
     1},
    {"a person keeps him",
     50064,
     [](Cast& w) {
         w.Ruler(63, 10);
         u32 r = w.Ruler(900, 20);
         Cast::Player(r);
         w.Serving(16, r, 20);
         return Officers{};
     },
     {1},
     0},
    {"an officer called to the ruler",
     50065,
     [](Cast& w) {
         // Ruler and officer are in cities 10 and 12. Once both stand in city 10, as in the next
         // case, there is nobody to call.
         w.Serving(113, w.Ruler(35, 10), 12);
         return Officers{};
     },
     {},
     1},
    {"the officer is at his side",
     50065,
     [](Cast& w) {
         w.Serving(113, w.Ruler(35, 10), 10);
         return Officers{};
     },
     {},
     0,
     false},
    {"a friend recommended",
     50067,
     [](Cast& w) {
         w.Serving(12, w.Ruler(59, 10), 10);
         w.Free(11, 12);
         return Officers{};
     },
     {},
     1},
    {"another friend recommended",
     50066,
     [](Cast& w) {
         w.Serving(6, w.Ruler(59, 10), 10);
         w.Undiscovered(12, 12);
         return Officers{};
     },
     {},
     1},
    {"a person declines the friend",
     50066,
     [](Cast& w) {
         u32 r = w.Ruler(59, 10);
         Cast::Player(r);
         w.Serving(6, r, 10);
         w.Undiscovered(12, 12);
         return Officers{};
     },
     {0},
     0},
    {"an old officer dies",
     51040,
     [](Cast& w) {
         w.Serving(250, w.Ruler(900, 10), 10, {.birth = 40});
         return Officers{};
     },
     {},
     1},
    {"a young officer lives on",
     51040,
     [](Cast& w) {
         w.Serving(250, w.Ruler(900, 10), 10, {.birth = 80});
         return Officers{};
     },
     {},
     0,
     false},
    {"two rulers meet",
     51041,
     [](Cast& w) {
         w.Ruler(35, 10);
         w.Ruler(73, 20);
         w.Free(30, 12);
         return Officers{};
     },
     {},
     1},
    {"a person asks for long life",
     51042,
     [](Cast& w) {
         Cast::Player(w.Ruler(59, 10));
         w.Free(496, 10);
         return Officers{};
     },
     {1},
     2},
    {"a person asks for nothing",
     51042,
     [](Cast& w) {
         Cast::Player(w.Ruler(59, 10));
         // Turning down the first offer brings a second question, so two answers are needed here,
         // while the yes above ends the matter after one.
         w.Free(496, 10);
         return Officers{};
     },
     {0, 0},
     0},
};

// Runs each case in a world of its own: setup first, then the graphics and the watch on the
// dialogs, then the script. Apart from the result it checks that exactly the expected questions
// were put and that the world is still consistent.
TEST(FreeHistoricalScripts, EachOutcomeFollowsFromTheWorld)
{
    for (const ScriptCase& c : SCRIPT_CASES) {
        SCOPED_TRACE(std::to_string(c.script) + ": " + c.what);
        WorldFixture world;
        UseFreeSetMessages();
        // Set before the setup, which may then override it with the date its script needs.
        Cast::Date(195, 2);
        Cast cast(world);
        std::vector<u32> officers = c.setup(cast);
        HeadlessHarness harness;
        harness.StartGraphics();
        std::optional<DialogWatch> watch;
        watch.emplace(std::vector<int>(c.answers.begin(), c.answers.end()));
        EXPECT_EQ(RunScript(c.script, officers), c.result);
        // The two counts close the case from both sides: no answer may remain unused, and no more
        // questions may be asked than there were answers.
        EXPECT_EQ(watch->PendingAnswers(), 0u) << "a question was not asked";
        const auto asked = std::count_if(watch->Lines().begin(), watch->Lines().end(),
                                         [](const std::string& l) { return l.rfind("ask ", 0) == 0; });
        EXPECT_EQ(static_cast<size_t>(asked), c.answers.size());
        if (c.result != 0) {
            EXPECT_FALSE(watch->Lines().empty()) << "the outcome was not told";
        }
        if (c.once) {
            // Replacing the watch drops the lines of the first run and gives no answers for the
            // second, so a line recorded now can come from the repeat alone.
            watch.emplace();
            EXPECT_EQ(RunScript(c.script, officers), 0u) << "told twice";
            EXPECT_TRUE(watch->Lines().empty());
        }
        EXPECT_TRUE(WorldInvariantsHold());
    }
}

// The scripts must cope with people who do not exist, both those they look up themselves and those
// passed to them as NONE.
TEST(FreeHistoricalScripts, AWorldWithoutTheirPeopleTellsNothing)
{
    WorldFixture world;
    UseFreeSetMessages();
    HeadlessHarness harness;
    harness.StartGraphics();
    std::optional<DialogWatch> watch;
    // The flags that only open the way for people, and months some scripts wait for.
    for (u32 flag : {13u, 14u, 31u, 32u}) {
        SetEventFlag(flag);
    }
    // June is left out on purpose of the test's claim: the drought needs nobody and would be told
    // in June 195, as its case above shows.
    for (u32 month : {1u, 3u, 9u, 10u}) {
        Cast::Date(195, month);
        for (u32 script : HISTORICAL_SCRIPTS) {
            SCOPED_TRACE(std::to_string(script) + " in month " + std::to_string(month));
            watch.emplace();
            std::vector<u32> given;
            // The officers must match in number what the program passes: one for these three
            // scripts, four for the visits and the first three of the heir's house, none for the
            // rest.
            if (script == 42084 || script == 42086 || script == 48081) {
                given = {NONE};
            } else if ((script >= 43110 && script <= 43112) || (script >= 46099 && script <= 46101)) {
                given = {NONE, NONE, NONE, NONE};
            }
            EXPECT_EQ(RunScript(script, given), 0u);
            // The text after the check is evaluated only when the check fails, so taking the first
            // line of an empty list cannot happen.
            EXPECT_TRUE(watch->Lines().empty()) << watch->Utf8Lines().front();
        }
    }
}

// For stories that run over several scripts by way of their group, as the program runs them. The
// Cast needs the world declared above it. The watch exists from the start, and a test replaces it
// to give answers or to forget the lines so far.
class FreeHistory : public ::testing::Test {
protected:
    FreeHistory()
    {
        harness.StartGraphics();
        UseFreeSetMessages();
        Cast::Date(195, 2);
    }
    HeadlessHarness harness;
    WorldFixture world;
    YearlyPresenter ui;
    Cast cast{world};
    std::optional<DialogWatch> watch{std::in_place};
};

// The three visits over three months through the month's own list: the recluse becomes the
// ruler's advisor in the third.
TEST_F(FreeHistory, TheThreeVisitsBringTheRecluseToServe)
{
    u32 ruler = cast.Ruler(35, 10);
    u32 first = cast.Serving(1, ruler, 10, {.loyalty = 60});
    u32 second = cast.Serving(0, ruler, 10, {.loyalty = 60});
    u32 recluse = cast.Undiscovered(44, 12);
    // The group is run once a month, and each run advances the story by one visit: the recluse is
    // still undiscovered after February and March and serves after April.
    for (u32 month = 2; month <= 4; ++month) {
        Cast::Date(195, month);
        RunHistoricalGroup(4);
        EXPECT_EQ(GetOfficerStatus(recluse), month < 4 ? OFFICER_STATUS_UNDISCOVERED : OFFICER_STATUS_COUNSELLOR);
    }
    // Both companions rise from 60 to 80 over the visits.
    EXPECT_EQ(GetOfficerLoyalty(first), 80u);
    EXPECT_EQ(GetOfficerLoyalty(second), 80u);
    EXPECT_EQ(GetOfficerForce(recluse), GetOfficerForce(ruler));
    // He was placed in city 12 and has to end in the ruler's city 10.
    EXPECT_EQ(GetOfficerCity(recluse), 10u);
    EXPECT_EQ(GetForceAdvisor(GetOfficerForce(ruler)), recluse);
    EXPECT_EQ(GetOfficerLoyalty(recluse), 100u);
    Cast::Date(195, 5);
    // A new watch forgets the three visits, so the silence checked next belongs to May.
    watch.emplace();
    RunHistoricalGroup(4);
    EXPECT_TRUE(watch->Lines().empty());
    EXPECT_TRUE(WorldInvariantsHold());
}

// The house of person 67: the heir turns in 191, the code's rebellion of 192 follows, and in
// 193 the heir's coup ends the ruler, his favourite and the house's hold on its retainers.
TEST_F(FreeHistory, TheHouseFallsToItsHeir)
{
    // Person 67 rules, and the heir's loyalty of 50 is what lets him turn, as in the single case
    // of 46099. The force is remembered by number because its ruler is going to change.
    u32 head = cast.Ruler(67, 10);
    u32 f = GetOfficerForce(head);
    u32 heir = cast.Serving(2, head, 10, {.loyalty = 50});
    u32 a = cast.Serving(170, head, 10);
    u32 b = cast.Serving(266, head, 10);
    u32 favourite = cast.Serving(118, head, 10, {.war = 99, .charisma = 99});
    u32 retainer = cast.Serving(68, head, 10);
    Cast::Date(191, 2);
    RunHistoricalGroup(5);
    EXPECT_TRUE(TestEventFlag(13));
    for (u32 o : {heir, a, b}) {
        EXPECT_TRUE(IsOfficerRebellious(o));
    }
    // The test goes straight from February 191 to January 193. The flag and the rebellious marks
    // left by the first run are all that connects the two.
    Cast::Date(193, 1);
    RunHistoricalGroup(5);
    EXPECT_TRUE(IsOfficerDead(head));
    EXPECT_TRUE(IsOfficerDead(favourite));
    // The retainer ends free in city 16 though he served in city 10, so he is moved as well as
    // released.
    EXPECT_TRUE(IsOfficerFree(retainer));
    EXPECT_EQ(GetOfficerCity(retainer), 16u);
    // The force survives under the same number with the heir in the ruler's place.
    EXPECT_EQ(GetForceRuler(f), heir);
    EXPECT_FALSE(TestEventFlag(EVENT_FLAG_HOUSE_HEIR));
    EXPECT_TRUE(WorldInvariantsHold());
}

// The coalition against person 67 and the burning of his capital in one month: a person's
// ruler is asked to join, the allies are bound, and the ruins are told of.
TEST_F(FreeHistory, TheCoalitionDrivesTheTyrantFromHisCapital)
{
    u32 caller = cast.Ruler(59, 1);
    u32 second = cast.Ruler(4, 3);
    u32 person = cast.Ruler(52, 5);
    Cast::Player(person);
    u32 tyrant = cast.Ruler(67, 11);
    // The capital, city 11, and these seven give the tyrant eight cities. City 13 is the one that
    // will take in what is left of the capital.
    cast.Cities(tyrant, {13, 14, 15, 16, 17, 18, 19});
    SetForceHostility(GetOfficerForce(caller), GetOfficerForce(tyrant), 70);
    SetCityPopulation(11, 400);
    SetCityReserveSoldiers(11, 3000);
    // Read before the events run, since the check below needs the reserve without the troops that
    // arrive from city 11.
    const u32 refugeReserve = GetCityReserveSoldiers(13);
    watch.emplace(std::vector<int>{1});
    RunHistoricalGroup(6);
    EXPECT_EQ(watch->PendingAnswers(), 0u);
    // Goes through the three allies in both directions, six checks in all, so a one-sided alliance
    // would be noticed.
    for (u32 a : {caller, second, person}) {
        for (u32 b : {caller, second, person}) {
            if (a != b) {
                EXPECT_GE(GetAllianceMonths(GetOfficerForce(a), GetOfficerForce(b)), 12u);
            }
        }
    }
    EXPECT_TRUE(IsCityUnowned(11));
    // The capital's 3000 soldiers move to city 13 in full, and city 11 is left unowned and empty.
    EXPECT_EQ(GetCityReserveSoldiers(13), refugeReserve + 3000);
    EXPECT_EQ(GetCityReserveSoldiers(11), 0u);
    std::vector<std::string> told = watch->Utf8Lines();
    const std::string ruins = GbkToUtf8(GetCityName(11)) + "只剩下一片焦土";
    EXPECT_TRUE(std::any_of(told.begin(), told.end(),
                            [&](const std::string& l) { return l.find(ruins) != std::string::npos; }));
    EXPECT_TRUE(ui.Showed(EVENT_NO_MESSAGE));  // the coalition's list of members
    EXPECT_TRUE(WorldInvariantsHold());
}

// Eleven years of the free scenario's history, month by month, with the world standing still
// otherwise: the events of its people come as their years come, and the world stays whole.
TEST(FreeScenarioHistory, ElevenYearsOfScenarioOne)
{
    WorldFixture world;
    YearlyPresenter ui;
    TextDocument people;
    TextDocument scenario;
    std::string error;
    const std::string sources = std::string(HESHUAN_SOURCE_DIR) + "/data";
    // The loading steps stop the test on failure, with the loader's message, as the years below
    // would mean nothing without the scenario.
    ASSERT_TRUE(LoadTextDocument(sources + "/people.txt", &people, &error)) << error;
    ASSERT_TRUE(LoadTextDocument(sources + "/scenarios/scenario1.txt", &scenario, &error)) << error;
    CompiledScenario compiled;
    ASSERT_TRUE(CompileScenario(people, scenario, 1, &compiled, &error)) << error;
    UseFreeSetMessages();
    HeadlessHarness harness;
    harness.StartGraphics();
    const u32 horseman = FindOfficerByPersonId(2);
    const u32 giver = FindOfficerByPersonId(14);
    // The story of the horse starts from this: person 14 must own item 27 in the scenario, or the
    // result at the end would prove nothing.
    ASSERT_TRUE(IsItemOwnedBy(giver, 27));
    const u32 levied = GetCityReserveSoldiers(33);
    std::vector<std::string> told;
    for (u32 year = 190; year <= 200; ++year) {
        for (u32 month = 1; month <= 12; ++month) {
            Cast::Date(year, month);
            // A watch lives for one month and takes its lines with it, so they are copied out
            // before it ends. It has no answers prepared.
            DialogWatch watch;
            RunHistoricalEvents();
            for (const std::string& line : watch.Utf8Lines()) {
                told.push_back(line);
            }
        }
        // Checked once a year, and the test stops there, so the first broken year is the one
        // reported.
        ASSERT_TRUE(WorldInvariantsHold()) << year;
    }
    auto toldOf = [&](const std::string& text) {
        return std::any_of(told.begin(), told.end(),
                           [&](const std::string& l) { return l.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(toldOf("明亮的彗星"));
    EXPECT_TRUE(toldOf("久旱不雨"));
    // The horse wins person 2 over to the force of its holder, and the levy fills city 33.
    EXPECT_TRUE(toldOf("骑着宝马投奔了"));
    EXPECT_EQ(GetOfficerForce(horseman), GetOfficerForce(giver));
    EXPECT_TRUE(IsItemOwnedBy(horseman, 27));
    // An exact sum: the levy brings 10000, and in the 132 months nothing else may change the
    // reserve of city 33.
    EXPECT_EQ(GetCityReserveSoldiers(33), levied + 10000);
}

}  // namespace
