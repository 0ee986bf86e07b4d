// Scripted answers to the strategy screens' choosers, number input and command form, given by
// clicks as a person gives them. Each answer waits for its window, clicks, and when the window
// has gone starts the next one, in the order written; StartScriptedAnswers sets them going.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/support.h"

class IdTableWindow;
class ListWindow;

// Each answers the next chooser, number input or form to open, in the order written.
void PickCity(u32 city);
void PickOfficer(u32 officer);
void PickRuler(u32 force);
void PickTitle(u32 title);
void CancelTitleList();
void CancelList();  // whichever chooser opens next
// Marks the officers of a multiple choice, then OK.
void MarkOfficers(std::vector<u32> officers);
void MarkCities(std::vector<u32> cities);
void CancelCityList();
void CancelOfficerList();
void EnterNumber(u32 value);  // the digits then OK; 0: OK on what is shown
void CancelNumber();
void ConfirmDistribution();  // the soldier distribution closed with OK
void ConfirmForm();
void CancelForm();
// Clicks step button `step` of the open form; the next answer answers what it opens.
void ClickFormStep(u32 step);
// Does `act` (a look, a capture) while the form waits, then the next answer starts.
void WhileFormOpen(std::function<void()> act);
// The same while a title list or an officer table waits.
void WhileTitleListOpen(std::function<void()> act);
void WhileOfficerListOpen(std::function<void()> act);
// Takes the formation in the formation dialog, then Done.
void PickFormation(u32 formation);

// Runs `act` once the answers before it have been given (it may script input of its own).
void ThenDo(std::function<void()> act);

// Starts the first answer (queue them first); whether every answer has been given; forgets
// those left.
void StartScriptedAnswers();
bool ScriptedAnswersUsedUp();
void ClearScriptedAnswers();

// Where row `row` of a list is clicked on the screen; a click on the row of `id` (which must be
// in view), on the list's OK button.
Point ListRowPoint(const ListWindow& list, u32 row);
void ClickRowOf(const IdTableWindow* list, u32 id);
void ClickOk(const ListWindow& list);
