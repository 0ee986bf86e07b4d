/*
 * Turns the text tables of people and scenarios into the game's binary records by setting up the
 * game's own world state and encoding it. People are read and checked first; a ScenarioBuilder
 * then resets the global world, fills it step by step from one document, validates it and encodes
 * it. The registered officers go through the same world, so each result has to be encoded before
 * the next reset. The building steps lean on what earlier ones placed, so their order is fixed.
 * Failures return false with a message in error.
 */
#include "datakit/scenario_compiler.h"

#include <cstring>
#include <map>
#include <optional>

#include "datakit/face_pictures.h"
#include "datakit/scenario_writer.h"
#include "flow/yearly_events.h"
#include "platform/gbk.h"
#include "setup/scenario_file.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/items.h"
#include "world/officers.h"
#include "world/personnel.h"
#include "world/world.h"

namespace {

// One row of a people table, held in wide types; the ranges ReadPeople allows have to fit the
// bytes and words WritePerson narrows them to. line is kept for messages written after the row is
// read.
struct Person {
    int line = 0;
    u32 id = 0;
    std::string name;  // GBK
    bool female = false;
    u32 born = 0;
    u32 war = 0, intelligence = 0, politics = 0, charisma = 0;
    u32 compatibility = 0, kinGroup = 0, parent = NO_OFFICER;
    u32 faithfulness = 0, ambition = 0, calmness = 0, bravery = 0, lifespan = 0, skillPlan = 0;
    std::vector<int64_t> skills;
    std::vector<int64_t> formations;
    u32 character = 0;
};

using PersonTable = std::map<u32, Person>;

const std::vector<std::string> SEXES = {"m", "f"};

// Fills out in two passes: each row is read and checked by itself, then the parents are looked up,
// as a parent may be listed after his child. On failure out can hold part of the table, so callers
// must not use it.
bool ReadPeople(const TextDocument& doc, const char* sectionName, u32 minId, u32 maxId, PersonTable* out,
                std::string* error)
{
    const TextSection* section = doc.Find(sectionName);
    if (section == nullptr) {
        *error = doc.path + ": no [" + sectionName + "] table";
        return false;
    }
    for (const TextRow& row : section->rows) {
        RowReader r(doc, *section, row, error);
        Person p;
        p.line = row.line;
        p.id = static_cast<u32>(r.Number("id", minId, maxId, 0));
        std::string utf8 = r.Text("name");
        p.name = Utf8ToGbk(utf8);
        p.female = r.Choice("sex", SEXES) == 1;
        p.born = static_cast<u32>(r.Number("born", 100, 355, 100));
        p.war = static_cast<u32>(r.Number("war", 1, 100, 1));
        p.intelligence = static_cast<u32>(r.Number("int", 1, 100, 1));
        p.politics = static_cast<u32>(r.Number("pol", 1, 100, 1));
        p.charisma = static_cast<u32>(r.Number("cha", 1, 100, 1));
        p.compatibility = static_cast<u32>(r.Number("compat", 0, COMPATIBILITY_CIRCLE - 1, 0));
        p.kinGroup = static_cast<u32>(r.Number("kin", 0, 255, 0));
        p.parent = static_cast<u32>(r.Number("parent", 0, 0xFFFE, NO_OFFICER));
        p.faithfulness = static_cast<u32>(r.Number("faith", 0, 15, 0));
        p.ambition = static_cast<u32>(r.Number("ambition", 0, 15, 0));
        p.calmness = static_cast<u32>(r.Number("calm", 0, 7, 0));
        p.bravery = static_cast<u32>(r.Number("brave", 0, 7, 0));
        p.lifespan = static_cast<u32>(r.Number("life", 0, 7, 0));
        p.skillPlan = static_cast<u32>(r.Number("plan", 0, SKILL_PLAN_COUNT - 1, 0));
        p.skills = r.Numbers("skills", 0, SPECIAL_SKILL_COUNT - 1);
        p.formations = r.Numbers("formations", 0, FORMATION_COUNT - 1);
        p.character = static_cast<u32>(r.Number("character", 0, 3, 0));
        if (!r.Ok()) return false;
        // The length is counted in GBK bytes, two for a Chinese character, so 8 bytes hold the
        // four characters allowed. A '?' in the converted name is refused too.
        if (p.name.empty() || p.name.size() > 8 || p.name.find('?') != std::string::npos)
            return r.Fail("name \"" + utf8 + "\" is not 1..4 characters of GBK");
        if (p.skills.size() != PLANNED_SKILL_SLOTS) return r.Fail("skills lists six special skills");
        if (out->count(p.id) != 0) return r.Fail("person " + std::to_string(p.id) + " is listed twice");
        (*out)[p.id] = std::move(p);
    }
    // Lineage follows the parent's record: one nobody knows, or a parent younger than the
    // child, makes nonsense of the kin the game shows.
    for (const auto& [id, p] : *out) {
        if (p.parent == NO_OFFICER) continue;
        auto parent = out->find(p.parent);
        std::string where = doc.path + ":" + std::to_string(p.line) + ": ";
        if (parent == out->end()) {
            *error = where + "parent " + std::to_string(p.parent) + " is not in the table";
            return false;
        }
        // The same birth year is refused as well, and so is a person named as his own parent. As
        // every parent is born in an earlier year, no chain of parents can lead back to its start.
        if (parent->second.born >= p.born) {
            *error = where + "parent " + std::to_string(p.parent) + " is not born before the child";
            return false;
        }
    }
    return true;
}

// The person's fixed values into officer o's records, everything else as a record nobody uses.
void WritePerson(u32 o, const Person& p, u32 personId)
{
    // Clearing comes first: the name is copied without a terminator and the female flag is or-ed
    // in, so both rely on the old contents of the record being gone.
    ClearOfficerRecords(o);
    OfficerState& s = *GetOfficerState(o);
    s.war = static_cast<u8>(p.war);
    s.intelligence = static_cast<u8>(p.intelligence);
    s.politics = static_cast<u8>(p.politics);
    s.charisma = static_cast<u8>(p.charisma);
    OfficerProfile& f = *GetOfficerProfile(o);
    std::memcpy(f.name, p.name.data(), p.name.size());
    f.compatibility = static_cast<u8>(p.compatibility);
    // Birth is stored as years after 100, so the table's 100..355 becomes 0..255 and just fills
    // the byte; a person born in 155 is stored as 55.
    f.birth = static_cast<u8>(p.born - 100);
    f.kinGroup = static_cast<u8>(p.kinGroup);
    // o is the record the person sits in, personId the number he is known by. Scenarios pass the
    // same value for both, but registered officers take consecutive records and keep their face
    // number here.
    f.personId = static_cast<u16>(personId);
    f.parentId = static_cast<u16>(p.parent);
    SetOfficerSkillPlan(o, p.skillPlan);
    for (u32 slot = 0; slot < PLANNED_SKILL_SLOTS; ++slot)
        SetOfficerPlannedSkill(o, slot, static_cast<u32>(p.skills[slot]));
    SetOfficerFaithfulness(o, p.faithfulness);
    SetOfficerAmbition(o, p.ambition);
    SetOfficerCalmness(o, p.calmness);
    SetOfficerBravery(o, p.bravery);
    if (p.female) f.traits = static_cast<u16>(f.traits | TRAIT_FLAG_FEMALE);
    for (int64_t formation : p.formations) TeachOfficerFormation(o, static_cast<u32>(formation));
    SetOfficerLifespan(o, p.lifespan);
    SetOfficerCharacter(o, p.character);
}

struct StartDate {
    u32 year = 0;
    u32 month = 0;
};

// The enum below names the indexes Choice returns for these words, so a new status has to go into
// both at the same position.
const std::vector<std::string> STATUSES = {"ruler", "serving", "travelling", "free", "undiscovered"};
enum { STATUS_RULER, STATUS_SERVING, STATUS_TRAVELLING, STATUS_FREE, STATUS_UNDISCOVERED };

// SetCities looks up a word's index here and takes the bit at the same index of CONDITION_BITS:
// "flood" is 2, which gives CITY_STATUS_FLOOD.
const std::vector<std::string> CONDITIONS = {"plague", "locusts", "flood", "typhoon", "good_harvest", "bad_harvest"};
constexpr u16 CONDITION_BITS[] = {CITY_STATUS_PLAGUE,  CITY_STATUS_LOCUSTS,      CITY_STATUS_FLOOD,
                                  CITY_STATUS_TYPHOON, CITY_STATUS_GOOD_HARVEST, CITY_STATUS_BAD_HARVEST};

// Builds one scenario in the global world. It keeps references to the document and the people,
// which must outlive it, and Build does not reset its counts, so each scenario takes a builder of
// its own.
class ScenarioBuilder {
public:
    ScenarioBuilder(const TextDocument& doc, const PersonTable& people, std::string* error)
        : doc_(doc), people_(people), error_(error)
    {}

    bool Build(u32 number, std::optional<StartDate> date, CompiledScenario* out);

private:
    // Writes its message only into an empty error, so an earlier one stays; error therefore has to
    // be cleared before a build. Optional sections are looked up with doc_.Find instead.
    const TextSection* Table(const char* name)
    {
        const TextSection* s = doc_.Find(name);
        if (s == nullptr && error_->empty()) *error_ = doc_.path + ": no [" + name + "] section";
        return s;
    }
    bool ReadDate(std::optional<StartDate> date);
    bool PlaceRulers();
    bool OwnCities();
    bool PlaceOfficers();
    bool SetForces();
    bool SetRelations();
    bool SetCities();
    bool PlaceAppearing(std::vector<u32>* ids);

    const TextDocument& doc_;
    const PersonTable& people_;
    std::string* error_;
    std::map<u32, u32> forceOfRuler_;
    u32 forceCount_ = 0;
    // The highest id in [officers], not the number of its rows: ids 1, 2 and 5 make it 5. The
    // record is encoded up to it, and appearing officers must lie above it.
    u32 officerCount_ = 0;
    u32 startYear_ = 0;
};

bool ScenarioBuilder::ReadDate(std::optional<StartDate> date)
{
    const TextSection* s = Table("scenario");
    if (s == nullptr) return false;
    int64_t year = 0, month = 0, buy = 0, sell = 0;
    if (!ReadSectionNumber(doc_, *s, "start_year", SCENARIO_START_YEAR_MIN, SCENARIO_START_YEAR_MAX, 190, &year,
                           error_) ||
        !ReadSectionNumber(doc_, *s, "start_month", 1, 12, 1, &month, error_) ||
        !ReadSectionNumber(doc_, *s, "food_buy_rate", 1, 7, 4, &buy, error_) ||
        !ReadSectionNumber(doc_, *s, "food_sell_rate", 8, 14, 11, &sell, error_))
        return false;
    // The document's own date is still read and range-checked above, then replaced; the food rates
    // stay those of the document.
    if (date) {
        year = date->year;
        month = date->month;
    }
    startYear_ = static_cast<u32>(year);
    // The header holds the month before the first one played: the first month start turns it.
    u32 headerMonth = month == 1 ? 12 : static_cast<u32>(month) - 1;
    // A start in month 1 steps back over the new year: 190/1 gives 189/12, while 190/4 gives
    // 190/3.
    u32 headerYear = month == 1 ? static_cast<u32>(year) - 1 : static_cast<u32>(year);
    SetYear(headerYear);
    g_worldHeader.month = static_cast<u8>(headerMonth);
    // Seasons run from 0 for months 1..3 to 3 for months 10..12. They go by the header's month, so
    // a start in month 4 still has season 0 here.
    g_worldHeader.season = static_cast<u8>((headerMonth - 1) / 3);
    SetFoodBuyRate(static_cast<u32>(buy));
    SetFoodSellRate(static_cast<u32>(sell));
    return true;
}

// Checks the ids of [officers], writes the records, numbers the forces and then puts each ruler
// into his force and city. Rulers go first because the city a ruler stands in takes its owner from
// him, and OwnCities and PlaceOfficers ask for that owner.
bool ScenarioBuilder::PlaceRulers()
{
    const TextSection* forces = Table("forces");
    const TextSection* officers = Table("officers");
    if (forces == nullptr || officers == nullptr) return false;
    std::vector<bool> listed(SCENARIO_MAX_OFFICERS + 1, false);
    for (const TextRow& row : officers->rows) {
        RowReader r(doc_, *officers, row, error_);
        u32 id = static_cast<u32>(r.Number("id", 1, SCENARIO_MAX_OFFICERS, 1));
        if (!r.Ok()) return false;
        if (people_.count(id) == 0) return r.Fail("officer " + std::to_string(id) + " is not in the people table");
        if (listed[id]) return r.Fail("officer " + std::to_string(id) + " is placed twice");
        listed[id] = true;
        officerCount_ = std::max(officerCount_, id);
    }
    // Everyone in the people table up to the highest id gets a record, listed in [officers] or
    // not; ids without a person are passed over. This has to come before anyone is placed, as
    // WritePerson clears the record.
    for (u32 id = 1; id <= officerCount_; ++id)
        if (people_.count(id) != 0) WritePerson(id, people_.at(id), id);
    for (const TextRow& row : forces->rows) {
        RowReader r(doc_, *forces, row, error_);
        u32 force = static_cast<u32>(r.Number("force", 1, MAX_FORCES, 1));
        u32 ruler = static_cast<u32>(r.Number("ruler", 1, SCENARIO_MAX_OFFICERS, 1));
        if (!r.Ok()) return false;
        // Without gaps in the slots, forceCount_ is also the highest force number, and loops over
        // 1..forceCount_ meet only forces that exist. A repeated slot fails here too: after 1 and
        // 2, a second 2 is not the expected 3.
        if (force != forceCount_ + 1) return r.Fail("forces take the slots 1, 2, 3 ... in order");
        if (forceOfRuler_.count(ruler) != 0) return r.Fail("officer " + std::to_string(ruler) + " rules two forces");
        forceOfRuler_[ruler] = force;
        forceCount_ = force;
    }
    for (const TextRow& row : officers->rows) {
        RowReader r(doc_, *officers, row, error_);
        u32 id = static_cast<u32>(r.Number("id", 1, SCENARIO_MAX_OFFICERS, 1));
        int status = r.Choice("status", STATUSES);
        u32 city = static_cast<u32>(r.Number("city", 1, MAX_CITIES, 255));
        u32 force = static_cast<u32>(r.Number("force", 1, MAX_FORCES, 255));
        if (!r.Ok()) return false;
        bool listed = forceOfRuler_.count(id) != 0;
        // Both tables must agree: a row is a ruler's exactly when [forces] names him, and then
        // with the same force. Testing listed first keeps operator[] from adding an entry for
        // someone who rules nothing.
        if ((status == STATUS_RULER) != listed || (listed && forceOfRuler_[id] != force))
            return r.Fail("a ruler is the ruler of his force in [forces], and only he");
        if (status != STATUS_RULER) continue;
        if (city == 255) return r.Fail("a ruler stands in a city");
        if (!IsCityUnowned(city)) return r.Fail("city " + std::to_string(city) + " has a ruler already");
        MakeOfficerRuler(force, id);
        AddServingOfficer(city, id);
    }
    for (const auto& [ruler, force] : forceOfRuler_)
        if (GetForceRuler(force) != ruler) {
            *error_ = doc_.path + ": force " + std::to_string(force) + "'s ruler " + std::to_string(ruler) +
                      " is not placed as its ruler in [officers]";
            return false;
        }
    return true;
}

bool ScenarioBuilder::OwnCities()
{
    const TextSection* cities = Table("cities");
    if (cities == nullptr) return false;
    for (const TextRow& row : cities->rows) {
        RowReader r(doc_, *cities, row, error_);
        u32 city = static_cast<u32>(r.Number("city", 1, MAX_CITIES, 1));
        u32 owner = static_cast<u32>(r.Number("owner", 1, forceCount_, 255));
        if (!r.Ok()) return false;
        // A ruler's city already has its owner and passes when the row names the same one. Any
        // other owner, or 255 for none, is an error there, while an unowned city takes the owner
        // given.
        if (GetCityOwner(city) != owner) {
            if (!IsCityUnowned(city))
                return r.Fail("the ruler of another force stands in city " + std::to_string(city));
            if (owner != 255) ChangeCityOwner(city, owner);
        }
    }
    return true;
}

// Reads [officers] again, now for everyone's place and values. PlaceRulers has checked the ids, so
// people_.at cannot miss. Within a row the status is set before the title, because whether a title
// is possible depends on it, and OwnCities must have run for the check on serving officers.
bool ScenarioBuilder::PlaceOfficers()
{
    const TextSection* officers = Table("officers");
    bool itemGiven[ITEM_COUNT] = {};
    for (const TextRow& row : officers->rows) {
        RowReader r(doc_, *officers, row, error_);
        u32 o = static_cast<u32>(r.Number("id", 1, SCENARIO_MAX_OFFICERS, 1));
        int status = r.Choice("status", STATUSES);
        u32 city = static_cast<u32>(r.Number("city", 1, MAX_CITIES, 255));
        u32 force = static_cast<u32>(r.Number("force", 1, forceCount_, 255));
        u32 loyalty = static_cast<u32>(r.Number("loyalty", 0, 100, 0));
        u32 soldiers = static_cast<u32>(r.Number("soldiers", 0, OFFICER_SOLDIERS_CAP, 0));
        u32 training = static_cast<u32>(r.Number("training", 0, 100, 0));
        u32 morale = static_cast<u32>(r.Number("morale", 0, 100, 0));
        u32 fame = static_cast<u32>(r.Number("fame", 0, OFFICER_FAME_CAP, 0));
        u32 experience = static_cast<u32>(r.Number("experience", 0, OFFICER_EXPERIENCE_CAP, 0));
        const std::string& title = r.Text("title");
        // The word "auto" is kept away from Number; fixedTitle is then NO_TITLE, and the title is
        // worked out further down, once status, fame and experience are set.
        u32 fixedTitle = title == "auto" ? NO_TITLE : static_cast<u32>(r.Number("title", 0, TITLE_COUNT - 1, NO_TITLE));
        u32 duties = static_cast<u32>(r.Number("duties", 0, MANAGER_DUTIES_MASK, 0x100));
        std::vector<int64_t> items = r.Numbers("items", 0, ITEM_COUNT - 1);
        if (!r.Ok()) return false;
        if (city == 255) return r.Fail("every officer stands in a city");
        // Coming of age in the start year itself is enough; only a later year is refused. For a
        // variant the year is the variant's, so a copied scenario can fail here where its source
        // passes.
        if (people_.at(o).born + COMING_OF_AGE > startYear_)
            return r.Fail("officer " + std::to_string(o) + " is younger than " + std::to_string(COMING_OF_AGE) +
                          " when the scenario starts");
        bool inForce = status == STATUS_SERVING || status == STATUS_TRAVELLING;
        // A force and a status that wants one have to go together: a free officer with force 2
        // fails, and so does a serving one without a force. Rulers are left out, as PlaceRulers
        // has compared theirs already.
        if (inForce != (force != 255) && status != STATUS_RULER)
            return r.Fail("serving and travelling officers have a force, free and undiscovered ones none");
        if (soldiers != 0 && status != STATUS_RULER && status != STATUS_SERVING)
            return r.Fail("only rulers and serving officers lead soldiers");
        switch (status) {
            case STATUS_SERVING:
                if (GetCityOwner(city) != force) return r.Fail("city " + std::to_string(city) + " is not his force's");
                SetOfficerForce(o, force);
                SetOfficerStatus(o, IsOfficerTalented(o) ? OFFICER_STATUS_COUNSELLOR : OFFICER_STATUS_ORDINARY);
                AddServingOfficer(city, o);
                break;
            case STATUS_TRAVELLING:
                SetOfficerForce(o, force);
                MakeOfficerTravelling(city, o);
                break;
            case STATUS_FREE:
                SetOfficerCity(o, city);
                MakeOfficerFree(city, o);
                break;
            case STATUS_UNDISCOVERED:
                SetOfficerCity(o, city);
                MakeOfficerUndiscovered(city, o);
                break;
            default: break;
        }
        SetOfficerLoyalty(o, loyalty);
        SetOfficerFame(o, fame);
        SetOfficerExperience(o, experience);
        SetOfficerSoldiers(o, soldiers);
        if (soldiers != 0) {
            SetOfficerTraining(o, training);
            SetOfficerMorale(o, morale);
        }
        if (duties != 0x100) SetOfficerManagerDuties(o, duties);
        // An automatic title is quietly left out for those who cannot hold one, while a title
        // written in the row is an error for them.
        if (title == "auto") {
            if (CanOfficerHoldTitle(o)) SetOfficerTitle(o, FindReachableTitle(o, false));
        } else if (fixedTitle != NO_TITLE) {
            if (!CanOfficerHoldTitle(o)) return r.Fail("a ruler or a counsellor holds no title");
            SetOfficerTitle(o, fixedTitle);
        }
        // The maximum is asked for only now, when fame, experience and title are in the record, so
        // that any of these it depends on already has its final value.
        if (soldiers > GetOfficerMaxSoldiers(o))
            return r.Fail("soldiers above his maximum of " + std::to_string(GetOfficerMaxSoldiers(o)));
        for (int64_t item : items) {
            if (itemGiven[item]) return r.Fail("item " + std::to_string(item) + " is held twice");
            itemGiven[item] = true;
            TransferItem(static_cast<u32>(item), o);
        }
        LearnSkillsByExperience(o);
    }
    return true;
}

// Reads [forces] again for stores, colours and advisors. It waits for PlaceOfficers because the
// advisor check asks for the force and status set there.
bool ScenarioBuilder::SetForces()
{
    const TextSection* forces = Table("forces");
    for (const TextRow& row : forces->rows) {
        RowReader r(doc_, *forces, row, error_);
        u32 force = static_cast<u32>(r.Number("force", 1, MAX_FORCES, 1));
        u32 advisor = static_cast<u32>(r.Number("advisor", 1, officerCount_, NO_OFFICER));
        u32 colour = static_cast<u32>(r.Number("colour", 0, FORCE_COLOUR_COUNT - 1, 0));
        u32 gold = static_cast<u32>(r.Number("gold", 0, FORCE_STORE_CAP, 0));
        u32 food = static_cast<u32>(r.Number("food", 0, FORCE_STORE_CAP, 0));
        u32 fame = static_cast<u32>(r.Number("fame", 0, FAME_CAP, 0));
        std::vector<int64_t> technologies = r.Numbers("technologies", TECH_CHARIOTS, TECH_CATAPULTS);
        if (!r.Ok()) return false;
        if (advisor != NO_OFFICER) {
            if (GetOfficerForce(advisor) != force || IsOfficerRuler(advisor) ||
                GetOfficerStatus(advisor) > OFFICER_STATUS_ORDINARY)
                return r.Fail("the advisor is a serving officer of the force, not its ruler");
            SetForceAdvisor(force, advisor);
        }
        g_worldHeader.forceFlagColour[force - 1] = static_cast<u8>(colour);
        SetForceGold(force, gold);
        SetForceFood(force, food);
        SetForceStoredFame(force, fame);
        for (int64_t t : technologies) GiveForceTechnology(force, static_cast<u32>(t));
    }
    for (u32 force = forceCount_ + 1; force <= MAX_FORCES; ++force)
        g_worldHeader.forceFlagColour[force - 1] = NO_FORCE_COLOUR;
    return true;
}

bool ScenarioBuilder::SetRelations()
{
    const TextSection* relations = doc_.Find("relations");
    if (relations == nullptr) return true;
    for (const TextRow& row : relations->rows) {
        RowReader r(doc_, *relations, row, error_);
        u32 force = static_cast<u32>(r.Number("force", 1, forceCount_, 1));
        u32 other = static_cast<u32>(r.Number("other", 1, forceCount_, 1));
        // 0x100 is the mark for leaving the hostility alone, since 0 is a value a row can ask for.
        // An alliance of 0 months needs no such mark.
        u32 hostility = static_cast<u32>(r.Number("hostility", 0, HOSTILITY_CAP, 0x100));
        u32 alliance = static_cast<u32>(r.Number("alliance", 0, RELATION_ALLIANCE_MONTHS, 0));
        if (!r.Ok()) return false;
        if (force == other) return r.Fail("a force has no relation with itself");
        if (hostility != 0x100) SetForceHostility(force, other, hostility);
        if (alliance != 0) SetAllianceMonths(force, other, alliance);
    }
    // Whatever the order of the rows: the arch-enemy is the force hated most, from 80 on.
    for (u32 force = 1; force <= forceCount_; ++force) {
        // most starts one below the threshold and the comparison is strict, so a force must reach
        // HOSTILITY_ARCH_ENEMY to count, and in a tie the lower number wins: 85 for both 2 and 3
        // gives 2. 255 stays when no force qualifies.
        u32 enemy = 255, most = HOSTILITY_ARCH_ENEMY - 1;
        for (u32 other = 1; other <= forceCount_; ++other)
            if (other != force && GetForceHostility(force, other) > most) {
                most = GetForceHostility(force, other);
                enemy = other;
            }
        SetForceArchEnemy(force, enemy);
    }
    return true;
}

// Fills in the state of the cities and demands exactly one row for each, so none is left with the
// values of the reset world. The owner column was dealt with in OwnCities.
bool ScenarioBuilder::SetCities()
{
    const TextSection* cities = Table("cities");
    bool listed[MAX_CITIES + 1] = {};
    for (const TextRow& row : cities->rows) {
        RowReader r(doc_, *cities, row, error_);
        u32 c = static_cast<u32>(r.Number("city", 1, MAX_CITIES, 1));
        u32 population = static_cast<u32>(r.Number("population", 0, CITY_POPULATION_CAP, 0));
        u32 reserve = static_cast<u32>(r.Number("reserve", 0, CITY_RESERVE_CAP, 0));
        u32 morale = static_cast<u32>(r.Number("morale", 0, 100, 0));
        u32 training = static_cast<u32>(r.Number("training", 0, 100, 0));
        u32 defence = static_cast<u32>(r.Number("defence", 0, CITY_DEFENCE_CAP, 0));
        u32 agriculture = static_cast<u32>(r.Number("agriculture", 0, GetCityAgricultureCap(c), 0));
        u32 commerce = static_cast<u32>(r.Number("commerce", 0, GetCityCommerceCap(c), 0));
        u32 flood = static_cast<u32>(r.Number("flood_control", 0, 100, 0));
        u32 loyalty = static_cast<u32>(r.Number("loyalty", 0, 100, 0));
        std::vector<std::string> conditions;
        std::string words = r.Text("conditions");
        if (!r.Ok()) return false;
        if (listed[c]) return r.Fail("city " + std::to_string(c) + " is listed twice");
        listed[c] = true;
        SetCityPopulation(c, population);
        SetCityReserveSoldiers(c, reserve);
        SetCityReserveMorale(c, morale);
        SetCityReserveTraining(c, training);
        SetCityDefence(c, defence);
        SetCityAgriculture(c, agriculture);
        SetCityCommerce(c, commerce);
        SetCityFloodControl(c, flood);
        SetCityLoyalty(c, loyalty);
        size_t start = 0;
        // Cuts the text at single spaces; two spaces in a row give an empty word, which is skipped
        // like the "-" that stands for no condition. With "flood typhoon" SetCityStatusBits is
        // called twice, once for each bit.
        while (start < words.size()) {
            size_t end = words.find(' ', start);
            std::string word = words.substr(start, end == std::string::npos ? std::string::npos : end - start);
            start = end == std::string::npos ? words.size() : end + 1;
            if (word.empty() || word == "-") continue;
            size_t k = 0;
            while (k < CONDITIONS.size() && CONDITIONS[k] != word) ++k;
            if (k == CONDITIONS.size()) return r.Fail("unknown condition \"" + word + "\"");
            SetCityStatusBits(c, CONDITION_BITS[k]);
        }
    }
    for (u32 c = 1; c <= MAX_CITIES; ++c)
        if (!listed[c]) {
            *error_ = doc_.path + ": city " + std::to_string(c) + " is missing from [cities]";
            return false;
        }
    return true;
}

// Puts the officers who join later into records above officerCount_, which Build then encodes one
// by one. ids and appearingOfficerYear run in parallel: entry n of both belongs to the same
// officer.
bool ScenarioBuilder::PlaceAppearing(std::vector<u32>* ids)
{
    const TextSection* appearing = doc_.Find("appearing");
    if (appearing == nullptr) return true;
    if (appearing->rows.size() > APPEARING_OFFICER_RECORDS) {
        *error_ = doc_.path + ": more than 380 appearing officers";
        return false;
    }
    for (const TextRow& row : appearing->rows) {
        RowReader r(doc_, *appearing, row, error_);
        u32 id = static_cast<u32>(r.Number("id", officerCount_ + 1, SCENARIO_MAX_OFFICERS, 0));
        u32 year = static_cast<u32>(r.Number("year", 100, 355, 100));
        u32 city = static_cast<u32>(r.Number("city", 1, MAX_CITIES, 1));
        if (!r.Ok()) return false;
        if (people_.count(id) == 0) return r.Fail("person " + std::to_string(id) + " is not in the people table");
        // The game takes them in list order and waits at the first whose year has not come.
        if (!ids->empty() && year < g_worldHeader.appearingOfficerYear[ids->size() - 1] + 100u)
            return r.Fail("appearing officers are listed by year");
        WritePerson(id, people_.at(id), id);
        SetOfficerStatus(id, OFFICER_STATUS_WAITING);
        SetOfficerCity(id, city);
        // Kept as years after 100, so 100..355 fits a byte. Equal years may follow one another:
        // after 194, stored as 94, a row with 194 passes and one with 193 fails.
        g_worldHeader.appearingOfficerYear[ids->size()] = static_cast<u8>(year - 100);
        ids->push_back(id);
    }
    g_worldHeader.appearingOfficerCount = static_cast<u16>(ids->size());
    return true;
}

// Runs the steps in order on a fresh world; the || chain stops at the first that fails, with its
// message in error_. out is written only at the very end, so a failed build leaves it as it was.
bool ScenarioBuilder::Build(u32 number, std::optional<StartDate> date, CompiledScenario* out)
{
    ResetWorld();
    StoreSetupFlags(0);
    SetForceCount(0);
    SetScenarioNumber(number);
    // PlaceAppearing returns early when there is no [appearing] section, so the count has to be 0
    // beforehand.
    g_worldHeader.appearingOfficerCount = 0;
    std::fill(std::begin(g_worldHeader.appearingOfficerYear), std::end(g_worldHeader.appearingOfficerYear), 0);
    std::vector<u32> appearing;
    if (!ReadDate(date) || !PlaceRulers() || !OwnCities() || !PlaceOfficers() || !SetForces() || !SetRelations() ||
        !SetCities() || !PlaceAppearing(&appearing))
        return false;
    for (u32 force = 1; force <= forceCount_; ++force) {
        u32 fame = GetForceFame(force);
        // Whole-number division: a fame of 200 gives 40000 / 100000 + 5 = 5, one of 1000 gives 15.
        // The square is worked out in 32 bits, which holds for a fame up to 65535.
        SetForceCommandPoints(force, fame * fame / 100000 + 5);
    }
    RebuildCityRoutes();
    WorldProblem problem;
    if (!ValidateWorld(&problem)) {
        *error_ =
            doc_.path + ": the world fails its validation: " + problem.what + " (" + std::to_string(problem.id) + ")";
        return false;
    }
    CompiledScenario result;
    result.officerCount = officerCount_;
    if (!EncodeScenarioRecord(officerCount_, &result.record)) {
        *error_ = doc_.path + ": the record cannot be encoded";
        return false;
    }
    for (u32 id = 1; id <= officerCount_; ++id)
        if (people_.count(id) != 0) result.firstYears[id] = startYear_;
    for (u32 n = 0; n < appearing.size(); ++n) {
        std::vector<uint8_t> bytes = EncodeAppearingOfficer(appearing[n]);
        result.appearing.insert(result.appearing.end(), bytes.begin(), bytes.end());
        result.firstYears[appearing[n]] = g_worldHeader.appearingOfficerYear[n] + 100u;
    }
    *out = std::move(result);
    return true;
}

bool LoadPeople(const std::string& sourceDir, PersonTable* people, std::string* error)
{
    TextDocument doc;
    return LoadTextDocument(sourceDir + "/people.txt", &doc, error) &&
           ReadPeople(doc, "people", 1, SCENARIO_MAX_OFFICERS, people, error);
}

}  // namespace

bool CompileScenario(const TextDocument& peopleDoc, const TextDocument& scenario, uint32_t number,
                     CompiledScenario* out, std::string* error)
{
    PersonTable people;
    error->clear();
    if (!ReadPeople(peopleDoc, "people", 1, SCENARIO_MAX_OFFICERS, &people, error)) return false;
    return ScenarioBuilder(scenario, people, error).Build(number, std::nullopt, out);
}

// Compiles all SCENARIO_COUNT scenarios in two rounds: first those with a text file, then those
// variants.txt derives from another's document with a new start date. out is replaced only when
// every number has been filled.
bool CompileFreeScenarios(const std::string& sourceDir, std::vector<CompiledScenario>* out, std::string* error)
{
    PersonTable people;
    error->clear();
    if (!LoadPeople(sourceDir, &people, error)) return false;
    std::vector<TextDocument> docs(SCENARIO_COUNT);
    std::vector<bool> present(SCENARIO_COUNT, false);
    std::vector<CompiledScenario> result(SCENARIO_COUNT);
    for (u32 n = 1; n <= SCENARIO_COUNT; ++n) {
        std::string path = sourceDir + "/scenarios/scenario" + std::to_string(n) + ".txt";
        std::string ignored;
        // A file that does not load counts as absent and its message goes to ignored: error must
        // stay empty, or Table would hold back its own message later.
        if (!LoadTextDocument(path, &docs[n - 1], &ignored)) continue;
        present[n - 1] = true;
        if (!ScenarioBuilder(docs[n - 1], people, error).Build(n, std::nullopt, &result[n - 1])) return false;
    }
    TextDocument variants;
    if (!LoadTextDocument(sourceDir + "/scenarios/variants.txt", &variants, error)) return false;
    const TextSection* table = variants.Find("variants");
    if (table == nullptr) {
        *error = variants.path + ": no [variants] table";
        return false;
    }
    for (const TextRow& row : table->rows) {
        RowReader r(variants, *table, row, error);
        u32 n = static_cast<u32>(r.Number("scenario", 1, SCENARIO_COUNT, 1));
        u32 source = static_cast<u32>(r.Number("copy_of", 1, SCENARIO_COUNT, 1));
        StartDate date{static_cast<u32>(r.Number("start_year", SCENARIO_START_YEAR_MIN, SCENARIO_START_YEAR_MAX, 190)),
                       static_cast<u32>(r.Number("start_month", 1, 12, 1))};
        if (!r.Ok()) return false;
        if (present[n - 1]) return r.Fail("scenario " + std::to_string(n) + " has a source of its own");
        if (!present[source - 1]) return r.Fail("scenario " + std::to_string(source) + " has no source to copy");
        present[n - 1] = true;
        if (!ScenarioBuilder(docs[source - 1], people, error).Build(n, date, &result[n - 1])) return false;
    }
    for (u32 n = 1; n <= SCENARIO_COUNT; ++n)
        if (!present[n - 1]) {
            *error = sourceDir + "/scenarios: scenario " + std::to_string(n) + " has neither a source nor a variant";
            return false;
        }
    *out = std::move(result);
    return true;
}

// Collects what a face picture needs to know about each person in the people table. out is indexed
// by person id, with entry 0 unused, and ids without a person keep a default FacePerson.
bool ListFacePersons(const std::string& sourceDir, const std::vector<CompiledScenario>& scenarios,
                     std::vector<FacePerson>* out, std::string* error)
{
    PersonTable people;
    error->clear();
    if (!LoadPeople(sourceDir, &people, error)) return false;
    out->assign(SCENARIO_MAX_OFFICERS + 1, FacePerson{});
    for (const auto& [id, person] : people) {
        // Drawn at the age he first comes into play; one who never does, as a young man.
        u32 firstYear = person.born + COMING_OF_AGE;
        bool seen = false;
        for (const CompiledScenario& s : scenarios) {
            auto it = s.firstYears.find(id);
            // The earliest year over all scenarios wins. seen lets the first real year replace the
            // assumed one even when it is later; someone born in 160 with first years 190 and 184
            // is drawn at 24.
            if (it != s.firstYears.end() && (!seen || it->second < firstYear)) {
                firstYear = it->second;
                seen = true;
            }
        }
        FacePerson& face = (*out)[id];
        face.known = true;
        face.female = person.female;
        // The years are unsigned, so a first year before the birth would wrap round in the
        // subtraction; it gives age 0 instead.
        face.age = firstYear > person.born ? static_cast<int>(firstYear - person.born) : 0;
        face.war = static_cast<int>(person.war);
        face.intelligence = static_cast<int>(person.intelligence);
        face.politics = static_cast<int>(person.politics);
        face.charisma = static_cast<int>(person.charisma);
        face.kin = person.kinGroup;
    }
    return true;
}

// Reads registered.txt with the same ReadPeople as the scenarios, its ids limited to the range of
// registration faces, then writes the people into a freshly reset world and encodes them from
// there.
bool CompileRegisteredOfficers(const std::string& sourceDir, std::vector<uint8_t>* out, std::string* error)
{
    TextDocument doc;
    PersonTable samples;
    error->clear();
    if (!LoadTextDocument(sourceDir + "/registered.txt", &doc, error) ||
        !ReadPeople(doc, "registered", FIRST_REGISTRATION_FACE, FREE_FACE_COUNT - 1, &samples, error))
        return false;
    if (samples.size() > REGISTERED_OFFICER_SLOTS) {
        *error = doc.path + ": more than 100 registered officers";
        return false;
    }
    // The id is the face the registration editor shows, and its faces are drawn for one sex.
    for (const auto& [personId, person] : samples)
        if (IsFemaleFace(personId, {}) != person.female) {
            *error = doc.path + ":" + std::to_string(person.line) + ": face " + std::to_string(personId) +
                     " is drawn for a " + (person.female ? "man" : "woman");
            return false;
        }
    ResetWorld();
    u32 slot = FIRST_REGISTERED_OFFICER_ID;
    // The map hands the people out by rising face number and they take the slots without gaps, as
    // the encoder is told only how many there are.
    for (const auto& [personId, person] : samples) WritePerson(slot++, person, personId);
    *out = EncodeRegisteredOfficerFile(static_cast<u32>(samples.size()));
    return true;
}
