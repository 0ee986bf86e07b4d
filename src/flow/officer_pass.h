#pragma once
// Every officer's month: free officers wander, travellers advance on their journey (encounters
// at 9 and 3 months left, a report from a foreign city at 6, home at 0), injuries heal and
// stamina returns, the acted marks are cleared, planted agents work on their missions and are
// recalled, and secret oaths lapse.
//
// Secret oaths: an officer sworn to another force who is not himself a planted agent counts his
// own months here (a planted agent's months are counted by his mission), so every oath lapses
// in the fourth month after it was sworn.

#include <cstddef>

#include "flow/event_messages.h"
#include "platform/support.h"

inline constexpr std::size_t ABROAD_REPORT_SIZE = 2048;
inline constexpr i32 ABROAD_REPORT_COLUMNS = 60;

enum JourneyEncounter : u32 {
    ENCOUNTER_NONE = 0,
    ENCOUNTER_FAMINE_RELIEF,
    ENCOUNTER_PLAGUE_HEALING,
    ENCOUNTER_SCHOLAR,
    ENCOUNTER_COMPANION,
    ENCOUNTER_SPARRING,
    ENCOUNTER_ITEM,
    ENCOUNTER_WATER_TRAINING,
    ENCOUNTER_BRAWLER,
    ENCOUNTER_SOLITARY_TRAINING,
};

void RunOfficerMonthlyPass();

void WanderFreeOfficer(u32 officer);
void AdvanceJourney(u32 officer);
void ReturnFromJourney(u32 officer);
// The encounter that took place (ENCOUNTER_NONE when none did).
u32 RunJourneyEncounters(u32 officer, u32 monthsLeft);
void ReportFromAbroad(u32 officer, u32 city);
// The parts of the report in order (the officer met abroad, or NO_OFFICER); returns their count.
struct ReportPart {
    u32 number;
    MessageArgs args;
};
inline constexpr u32 ABROAD_REPORT_MAX_PARTS = 8;
u32 ComposeAbroadReport(u32 officer, u32 city, u32 met, ReportPart* parts);
// Ability number 2 intelligence, 3 politics, 4 charisma that gained 1; 0 when none could.
u32 TrainRandomAbility(u32 officer);
void RecoverOfficer(u32 officer);
void ClearActedMark(u32 officer);
void UpdatePlantedAgent(u32 officer);
void RunAgentMission(u32 officer);
void TryLureOfficer(u32 officer);
void TryStirPeople(u32 officer);
void StirPeople(u32 officer, u32 city);
void RecallAgent(u32 officer);
// monthsAdvanced: his agent months were increased this month already (a sworn planted agent).
void LapseSecretOath(u32 officer, bool monthsAdvanced);
// d's speech window shows `shown`, the person is asked `question`; d answers 20049 or 26037.
bool AskCompanionToJoin(u32 companion, u32 traveller, u32 shown, u32 question);

// Sparring outcome h from the two scores: 0 and 1 a defeat (1 narrow), 2 and 3 a victory (3
// clear).
u32 CalcSparringOutcome(u32 scoreA, u32 scoreE);

// The report from abroad is composed into a buffer of ABROAD_REPORT_SIZE bytes; an append never
// runs past it nor cuts a double-byte character.
class ReportBuffer {
public:
    ReportBuffer() { text_[0] = 0; }
    void Append(const char* text);
    const char* Text() const { return text_; }
    std::size_t Length() const { return length_; }

private:
    char text_[ABROAD_REPORT_SIZE];
    std::size_t length_ = 0;
};
