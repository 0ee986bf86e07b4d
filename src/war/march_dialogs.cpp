// The person's side of a war: the march command through its form, and the windows through
// which a war's opening speaks to a person (the game's own presenter of StartWar).

#include <algorithm>
#include <string>

#include "flow/event_presentation.h"
#include "flow/month.h"
#include "platform/format.h"
#include "platform/gbk.h"
#include "strategy/command_form.h"
#include "strategy/command_helpers.h"
#include "strategy/commands.h"
#include "strategy/commands/command_dialogs.h"
#include "strategy/city_list.h"
#include "strategy/formation_dialog.h"
#include "strategy/main_map_screen.h"
#include "strategy/map_drawing.h"
#include "strategy/officer_list.h"
#include "strategy/ruler_list.h"
#include "strategy/speech_box.h"
#include "platform/canvas.h"
#include "platform/graphics.h"
#include "toolkit/modal.h"
#include "toolkit/number_input.h"
#include "war/battle_state.h"
#include "war/march.h"
#include "war/start_war.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/items.h"
#include "world/messages.h"
#include "world/officers.h"
#include "world/personnel.h"
#include "world/saves.h"

namespace {

constexpr u32 MSG_NO_MARCHABLE_OFFICER = 18000;
constexpr u32 MSG_PICK_TARGET = 18002;
constexpr u32 MSG_NO_TARGET = 18003;
constexpr u32 MSG_PICK_MARCHERS = 18004;
constexpr u32 MSG_ADVISOR_ON_STRENGTHS = 31000;
constexpr u32 PEOPLE_PERSON = 406;

constexpr u32 OFFICER_COLUMN_SOLDIERS = 14;
constexpr u32 OFFICER_COLUMN_TRAINING = 15;
constexpr u32 OFFICER_COLUMN_MORALE = 16;
constexpr u32 OFFICER_COLUMN_FORMATION = 17;
// The target chooser: ruler, soldiers, defence and officers.
constexpr u32 TARGET_CITY_COLUMNS = (1u << 1) | (1u << 4) | (1u << 10) | (1u << 11);
// The march chooser: stamina, war, intelligence, soldiers, training, morale, formation and
// battle readiness.
constexpr u32 MARCH_OFFICER_COLUMNS = Column(OFFICER_COLUMN_STAMINA) | Column(OFFICER_COLUMN_WAR) |
                                      Column(OFFICER_COLUMN_INTELLIGENCE) | Column(OFFICER_COLUMN_SOLDIERS) |
                                      Column(OFFICER_COLUMN_TRAINING) | Column(OFFICER_COLUMN_MORALE) |
                                      Column(OFFICER_COLUMN_FORMATION) | Column(OFFICER_COLUMN_MARCH);
// One slot more than there are officers, so that a full list still has space for its NO_OFFICER
// end mark.
constexpr u32 ROOM = MAX_OFFICERS + 1;

// ---- the forms' layouts ---------------------------------------------------------------------

constexpr i32 ROW_STEP = 24;
constexpr i32 CAPTION_X = 12;
constexpr Point CAPTION_SIZE = {80, 16};
constexpr Point FORMATION_SIZE = {36, 16};

// Backing store for a form: the CommandForm keeps pointers into positions and sizes, and its label
// table points into the strings, so an instance has to outlive the form's use of it. In positions
// and sizes the captions come first and the buttons follow; labels holds the buttons alone. Button
// k is therefore entry captions + k in the first two and entry k in labels.
struct ArmyFormLayout {
    Point positions[MARCH_FORM_CAPTIONS + ARMY_FORMATION_BUTTONS];
    Point sizes[MARCH_FORM_CAPTIONS + ARMY_FORMATION_BUTTONS];
    std::string labels[ARMY_FORMATION_BUTTONS];
};

// One layout per form, because laying out one form must not move the data the other still points
// to.
ArmyFormLayout g_marchLayout;
ArmyFormLayout g_armyLayout;

// Pixels taken by n officers at two to a row, an odd last one getting a row of its own: 5 officers
// give 3 rows, 72 pixels; none gives 0.
i32 FormationRows(u32 n) { return static_cast<i32>((n + 1) / 2) * ROW_STEP; }

// Captions at the left, the formation buttons of the officers in two columns from `top`;
// labels take the officers' formation names.
void LayOutArmyForm(CommandFormId id, ArmyFormLayout& layout, u32 captions, i32 top, const ArmyOrder& order)
{
    CommandForm* form = GetCommandForm(id);
    const char** labels = GetArmyFormLabels(id);
    // An order may name more officers than the form has buttons; the arrays have space for
    // ARMY_FORMATION_BUTTONS, so the rest get none.
    const u32 n = std::min(order.officerCount, ARMY_FORMATION_BUTTONS);
    for (u32 i = 0; i < captions; ++i) {
        layout.positions[i] = {CAPTION_X, 36 + ROW_STEP * static_cast<i32>(i)};
        layout.sizes[i] = CAPTION_SIZE;
    }
    for (u32 k = 0; k < n; ++k) {
        layout.positions[captions + k] = {k % 2 == 0 ? 104 : 260, top + ROW_STEP * static_cast<i32>(k / 2)};
        layout.sizes[captions + k] = FORMATION_SIZE;
        layout.labels[k] = GetFormationName(GetOfficerFormation(order.officers[k]));
        // The form reads the text through this pointer. Assigning the string can move its buffer,
        // so the pointer has to be taken again after each assignment, as RelabelFormation also
        // does.
        labels[captions + k] = layout.labels[k].c_str();
    }
    form->positions = layout.positions;
    form->sizes = layout.sizes;
    // The step count follows the officers chosen, so a formation button exists only for an officer
    // in the order.
    form->stepCount = static_cast<u8>(captions + n);
}

void LayOutMarchForm(const ArmyOrder& order)
{
    // The formations start at 84, the row the third caption would have (36 + 2 * 24). With 3
    // officers the rows take 48 pixels, the food caption goes to 132 and the form becomes 160
    // high.
    LayOutArmyForm(FORM_MARCH, g_marchLayout, MARCH_FORM_CAPTIONS, 84, order);
    const i32 rows = FormationRows(order.officerCount);
    // Has to follow LayOutArmyForm, which puts this caption back at 84 on each call.
    g_marchLayout.positions[2].y = rows + 84;  // the food below the formations
    GetCommandForm(FORM_MARCH)->height = rows + 112;
}

void RelabelFormation(CommandFormId id, ArmyFormLayout& layout, u32 captions, u32 k, u32 officer)
{
    // Refreshes one button after a formation change; positions, sizes and step count stay, since
    // the number of officers is the same.
    layout.labels[k] = GetFormationName(GetOfficerFormation(officer));
    GetArmyFormLabels(id)[captions + k] = layout.labels[k].c_str();
}

// The colour the speech box gives the choices made.
#define CHOICE_COLOUR \
    "\x1b"            \
    "CF"

// The army the open form confirms.
const ArmyOrder* g_shownArmy = nullptr;

// The names in two columns beside the formation buttons, from `top`.
void DrawArmyNames(Canvas& c, i32 top)
{
    // Names stand 88 pixels left of their buttons (16 and 172 against 104 and 260) and use the
    // same i / 2 row rule, so the two must be changed together.
    for (u32 i = 0; i < g_shownArmy->officerCount; ++i) {
        c.PrintCanvasFormatAt(i % 2 == 0 ? 16 : 172, top + ROW_STEP * static_cast<i32>(i / 2), CHOICE_COLOUR "%-12s",
                              GetOfficerName(g_shownArmy->officers[i]));
    }
}

void PrepareChoiceText(Canvas& c)
{
    c.SetCanvasTextMode(STREAM_TEXT_MODE);
    c.SetCanvasLineHeight(ROW_STEP);
}

// The march's confirmation: the target, the count, the names and the food.
void DrawMarchChoices(Canvas& c, i32 top)
{
    PrepareChoiceText(c);
    // The heights here are those of LayOutMarchForm plus 2: captions at 36, 60 and 84 give text at
    // 38, 62 and 86. A shift in the layout needs the same shift here.
    c.PrintCanvasFormatAt(112, top + 38, CHOICE_COLOUR "%s", GetCityName(g_targetCity));
    c.PrintCanvasFormatAt(112, top + 62, CHOICE_COLOUR "%u人"_gbk, g_shownArmy->officerCount);
    DrawArmyNames(c, top + 86);
    // Moves down with the formation rows exactly as the food caption does.
    c.PrintCanvasFormatAt(112, top + FormationRows(g_shownArmy->officerCount) + 86, CHOICE_COLOUR "%u",
                          g_shownArmy->food);
}

// A defender's or an ally's confirmation: the count and the names.
void DrawArmyChoices(Canvas& c, i32 top)
{
    PrepareChoiceText(c);
    c.PrintCanvasFormatAt(112, top + 38, CHOICE_COLOUR "%u人"_gbk, g_shownArmy->officerCount);
    // This form has its buttons from 60 and not 84, hence names from 62.
    DrawArmyNames(c, top + 62);
}

// ---- the march ------------------------------------------------------------------------------

// The officers of the list the person marked, at most `max`, into the order; false when he
// marked nobody or cancelled.
bool TakeMarked(u32* officers, ArmyOrder& order, u32 max)
{
    // Reads the list from its start up to the first NO_OFFICER, so the marked officers must
    // already stand at the front; the callers pass OFFICER_LIST_REWRITE to the chooser for this.
    u32 n = 0;
    for (; n < max && officers[n] != NO_OFFICER; ++n) {
        order.officers[n] = officers[n];
    }
    // Written at index n, which can equal max: the order's array needs max + 1 slots. The order is
    // overwritten even when the result is false, and is then empty.
    order.officers[n] = NO_OFFICER;
    order.officerCount = n;
    return n > 0;
}

// Holds one march while the person fills it in. The steps write the target, officers and food into
// order_, Confirm shows them, and Run hands the finished order to StartWar. Target comes before
// officers and officers before food, as each step reads what the one before it stored.
class MarchCommand {
public:
    explicit MarchCommand(u32 force) : force_(force), advisor_(GetAvailableForceAdvisor(force))
    {
        order_.force = force;
        order_.side = SIDE_ATTACKER;
        order_.camp = CAMP_ATTACKER;
    }

    u32 Run()
    {
        CommandForm* form = GetCommandForm(FORM_MARCH);
        // Lays the form out for the fresh order, so that nothing of an earlier march's size or
        // labels remains.
        LayOutMarchForm(order_);
        const bool done = RunCommandForm(
            FORM_MARCH, advisor_, [this](u32 step) { return Step(step); }, [this](CommandForm* f) { Confirm(f); });
        // The form and g_shownArmy outlive this object, and g_shownArmy points at order_. Both are
        // reset on success and on cancel alike, before the object goes away.
        form->stepCount = MARCH_FORM_CAPTIONS;
        form->drawChoices = nullptr;
        g_shownArmy = nullptr;
        if (!done) {
            // ChooseTarget may already have set the global; a cancelled march must not leave it
            // pointing at a city.
            g_targetCity = NO_CITY;
            return 0;
        }
        StartWar(order_);
        return 0;
    }

private:
    bool Step(u32 step)
    {
        switch (step) {
            case 0: return ChooseTarget();
            case 1: return ChooseOfficers();
            case 2: return ChooseFood();
            default:
                // The formation buttons only act in the confirmation.
                if (g_commandFormConfirming != 0) {
                    // Steps past the captions count the officers in order: the first button is
                    // step MARCH_FORM_CAPTIONS and stands for officers[0].
                    const u32 k = step - MARCH_FORM_CAPTIONS;
                    ChooseOfficerFormation(order_.officers[k]);
                    RelabelFormation(FORM_MARCH, g_marchLayout, MARCH_FORM_CAPTIONS, k, order_.officers[k]);
                }
                // Outside the confirmation a formation step reports success without acting.
                return true;
        }
    }

    // Asks until a city is picked that somebody can march on, or the person cancels. The target
    // list is built anew on each pass because the chooser writes its marks into it. g_targetCity
    // and the order change only after the marcher check has passed.
    bool ChooseTarget()
    {
        for (;;) {
            u32 targets[MAX_CITIES + 1];
            if (ListHostileCitiesInReach(force_, targets) == 0) {
                RefuseCommand(MSG_NO_TARGET);
                return false;
            }
            const u32 target = SelectOneCity(targets, TARGET_CITY_COLUMNS, 0, CommandText(MSG_PICK_TARGET).c_str());
            if (target == NO_CITY) {
                return false;
            }
            // attackers_ is kept for ChooseOfficers, which gathers its candidates from these same
            // cities.
            ListOwnCitiesThatCanAttack(force_, target, attackers_);
            // A null output asks for the count alone. MARCH_SHOW_TIRED is left out here, while the
            // list in ChooseOfficers is built with it.
            if (CollectMarchableOfficers(MARCH_READY, target, attackers_, nullptr) == 0) {
                RefuseCommand(MSG_NO_MARCHABLE_OFFICER);
                continue;
            }
            g_targetCity = target;
            // Stored twice on purpose: the drawing and the officer search read the global,
            // StartWar reads the order.
            order_.targetCity = target;
            return true;
        }
    }

    bool ChooseOfficers()
    {
        u32 officers[ROOM];
        CollectMarchableOfficers(MARCH_READY | MARCH_SHOW_TIRED, g_targetCity, attackers_, officers);
        const std::string title = CommandText(MSG_PICK_MARCHERS);
        // TakeMarked runs only if the chooser was not cancelled, so a cancel keeps the officers
        // chosen earlier, whereas confirming with nobody marked empties the order.
        if (SelectOfficers(officers, MAX_ARMY_OFFICERS, MARCH_OFFICER_COLUMNS, OFFICER_LIST_REWRITE,
                           OFFICER_COLUMN_MARCH, title.c_str()) == NO_EVENT_ID ||
            !TakeMarked(officers, order_, MAX_ARMY_OFFICERS)) {
            return false;
        }
        // Button count, food row and form height all depend on the number of officers just taken.
        LayOutMarchForm(order_);
        CloseSpeechBoxWindow(&g_infoBox);  // reopened at its new size
        return true;
    }

    bool ChooseFood()
    {
        // Depends on the soldiers of the chosen officers. 30000 soldiers need 30000 / 150 * 30 +
        // 30 = 6030.
        const u32 need = ComputeArmyFoodNeed(order_);
        const u32 most = std::min(GetForceFood(force_), ARMY_FOOD_CAP);
        char prompt[96];
        FormatStringBounded(prompt, sizeof prompt, "带多少军粮？\n（３０天需要%u）"_gbk, need);
        // The field starts at the need, or at what can be carried if that is less: a need of 6030
        // with 4000 in store starts at 4000. Any amount from 0 is accepted, so an army may set out
        // short of food.
        const u32 food = InputNumber(0, most, prompt, std::min(need, most), 1);
        if (food == NO_EVENT_ID) {
            return false;
        }
        order_.food = food;
        return true;
    }

    void Confirm(CommandForm* form)
    {
        // Publishes both strengths for ScriptWarStrength as well as for the advisor's remark. The
        // first is the exact sum of the chosen officers' soldiers, the second an estimate from the
        // defender's strongest officers.
        g_warStrengths[0] = SumOfficerSoldiers(order_.officerCount, order_.officers);
        g_warStrengths[1] = EstimateCityDefence(g_targetCity);
        std::string remark;
        // A force without an available advisor gets an empty remark.
        if (advisor_ != NO_OFFICER) {
            const u32 officers[] = {advisor_, GetForceRuler(force_)};
            const u32 numbers[] = {g_warStrengths[0], g_warStrengths[1]};
            remark = FormatMessageWithArgs(MSG_ADVISOR_ON_STRENGTHS, officers, {}, {}, {}, numbers);
        }
        // A pointer and not a copy: the drawing reads the order as it stands at that moment.
        g_shownArmy = &order_;
        form->drawChoices = DrawMarchChoices;
        SetFormTexts(form, "", remark);
    }

    u32 force_;
    // NO_OFFICER when the force has nobody to advise.
    u32 advisor_;
    ArmyOrder order_;
    // Ends with NO_CITY; setting the first entry is enough to make the list empty until
    // ChooseTarget fills it.
    u32 attackers_[MAX_CITIES + 1] = {NO_CITY};
};

// ---- the windows of a war's opening --------------------------------------------------------

std::string Text(u32 message, std::initializer_list<u32> officers, std::initializer_list<u32> cities)
{
    return EventText(message, officers, cities);
}

// The choosers write their marks into the list they show: they get a copy of what the rule
// offers, at most `room` ids and the end mark.
void CopyIds(const u32* from, u32* to, u32 end, u32 room)
{
    // The target array needs room + 1 slots, as the end mark may land at index room. A longer
    // source is cut there.
    u32 n = 0;
    for (; n < room && from[n] != end; ++n) {
        to[n] = from[n];
    }
    to[n] = end;
}

// Speaks for a war on the screen. It keeps no state of its own, so one instance serves the whole
// run. The methods that touch the main map do nothing while its window is closed, which lets
// StartWar call them without asking first.
class ScreenWarPresenter final : public WarPresenter {
public:
    void Notice(u32 message, std::initializer_list<u32> officers, std::initializer_list<u32> cities,
                u32 pauses) override
    {
        const std::string text = Text(message, officers, cities);
        // Zero pauses means the notice waits for the person's OK; otherwise it stands for that
        // many standard pauses and goes on by itself.
        if (pauses == 0) {
            EventNoticeWithOk(message, text.c_str());
        } else {
            EventNotice(message, text.c_str(), EVENT_NO_SOUND, pauses * EVENT_STANDARD_PAUSE);
        }
    }
    void Say(u32 speaker, u32 message, std::initializer_list<u32> officers, std::initializer_list<u32> cities) override
    {
        EventSay(speaker, message, Text(message, officers, cities).c_str());
    }
    bool Ask(u32, u32 message, std::initializer_list<u32> officers, std::initializer_list<u32> cities,
             const char* text) override
    {
        // A given text takes precedence over the message number. The string made by Text lives
        // until EventAsk has returned, so its pointer is valid for this call and no longer.
        return EventAsk(message, text != nullptr ? text : Text(message, officers, cities).c_str());
    }
    void ShowText(const char* text) override { EventNoticeWithOk(0, text); }
    u32 PickForce(const u32* forces, u32 title) override
    {
        u32 list[MAX_FORCES + 1];
        CopyIds(forces, list, NO_FORCE, MAX_FORCES);
        return SelectOneRuler(g_defendingForce, list, 0, 0, CommandText(title).c_str());
    }
    u32 PickCity(const u32* cities, u32 title) override
    {
        u32 list[MAX_CITIES + 1];
        CopyIds(cities, list, NO_CITY, MAX_CITIES);
        return ChooseCommandCity(list, title);
    }
    u32 PickOfficer(const u32* officers, u32 title) override
    {
        u32 list[ROOM];
        CopyOfficerList(officers, list);
        return ChooseCommandOfficer(list, MARCH_OFFICER_COLUMNS, OFFICER_COLUMN_MARCH, title);
    }
    bool ChooseArmy(ArmyOrder& order, const u32* candidates, u32 max, bool cancellable, u32 fixedEnvoy) override;
    u32 InputNumber(u32 max, u32 initial, const char* prompt) override
    {
        // The leading :: reaches the global function that this member would otherwise hide. A
        // start value above max is lowered to max.
        const u32 n = ::InputNumber(0, max, prompt, std::min(initial, max), 0);
        // Cancelling comes back as 0, so callers cannot tell it from an entered zero.
        return n == NO_EVENT_ID ? 0 : n;
    }
    void HideMainMap() override
    {
        if (IsMainMapWindowOpen()) {
            HideMainMapWindow();
        }
    }
    void ScrollToCity(u32 city) override
    {
        if (IsMainMapWindowOpen()) {
            ScrollMainMapToCity(city, 1);
        }
    }
    void CityEffect(u32 city, u32 kind) override
    {
        if (IsMainMapWindowOpen()) {
            PlayCityEffect(city, kind);
        }
    }
    void PlayMusic(u32 music) override
    {
        // Music 0 stands for going back to the season's own music.
        if (music == 0) {
            PlaySeasonMusic();
        } else {
            EventMusic(music, true);
        }
    }
    void PeopleSay(u32 message, std::initializer_list<u32> officers, std::initializer_list<u32> cities) override
    {
        EventSay(FindOfficerByPersonId(PEOPLE_PERSON), message, Text(message, officers, cities).c_str());
    }
    void RedrawCity(u32 city) override
    {
        if (IsMainMapWindowOpen()) {
            RedrawCityMarker(city);
        }
    }
};

constexpr u32 MSG_PICK_DEFENDERS = 34022;

// The defender's or ally's army through the army form: the officers until at least one is
// marked (the envoy always among them), then a formation button each; cancel only when allowed.
bool ScreenWarPresenter::ChooseArmy(ArmyOrder& order, const u32* candidates, u32 max, bool cancellable, u32 fixedEnvoy)
{
    const std::string title = CommandText(MSG_PICK_DEFENDERS);
    // Shows the candidates afresh on each pass, so marks from a rejected round are not carried
    // over, and stores the result in the order. False leaves the step undone.
    const auto chooseOfficers = [&]() {
        for (;;) {
            u32 officers[ROOM];
            CopyOfficerList(candidates, officers);
            if (fixedEnvoy != NO_OFFICER) {
                // Marks the envoy beforehand; the person can still unmark him, which the check
                // below makes up for.
                MarkOfficerListRow(officers, fixedEnvoy);
            }
            const bool chosen = SelectOfficers(officers, max, MARCH_OFFICER_COLUMNS, OFFICER_LIST_REWRITE, LIST_NO_SORT,
                                               title.c_str()) != NO_EVENT_ID;
            u32 n = CountIds(officers, NO_OFFICER);
            if (chosen && fixedEnvoy != NO_OFFICER && std::find(officers, officers + n, fixedEnvoy) == officers + n) {
                // The envoy marches even when unmarked: he leads, and a full army leaves its last behind.
                n = std::min(n, max - 1);
                // Shifts the list one place right, from the back because source and target
                // overlap. With max 5, marks A B C D E and envoy X, n drops to 4 and the list
                // becomes X A B C D. If nobody was marked, the envoy goes alone.
                std::copy_backward(officers, officers + n, officers + n + 1);
                officers[0] = fixedEnvoy;
                officers[n + 1] = NO_OFFICER;
            }
            // Where cancelling is not allowed, the loop goes on until TakeMarked finds an officer.
            // Where it is allowed, a cancel or an empty choice ends it with false.
            if ((chosen && TakeMarked(officers, order, max)) || cancellable) {
                return chosen && order.officerCount > 0;
            }
        }
    };
    const bool done = RunCommandForm(
        FORM_ARMY, NO_OFFICER,
        [&](u32 step) {
            if (step == 0) {
                if (!chooseOfficers()) {
                    return false;
                }
                // The formations start at 60, one row below the first caption at 36.
                LayOutArmyForm(FORM_ARMY, g_armyLayout, ARMY_FORM_CAPTIONS, 60, order);
                GetCommandForm(FORM_ARMY)->height = FormationRows(order.officerCount) + 64;
                CloseSpeechBoxWindow(&g_infoBox);
                return true;
            }
            if (g_commandFormConfirming != 0) {
                const u32 k = step - ARMY_FORM_CAPTIONS;
                ChooseOfficerFormation(order.officers[k]);
                RelabelFormation(FORM_ARMY, g_armyLayout, ARMY_FORM_CAPTIONS, k, order.officers[k]);
            }
            return true;
        },
        [&](CommandForm* form) {
            form->cancellable = cancellable ? 1 : 0;
            // The order belongs to the caller, so this pointer may be used only while the form
            // runs; it is cleared below.
            g_shownArmy = &order;
            form->drawChoices = DrawArmyChoices;
            SetFormTexts(form, "", "");
        });
    GetCommandForm(FORM_ARMY)->stepCount = ARMY_FORM_CAPTIONS;
    GetCommandForm(FORM_ARMY)->drawChoices = nullptr;
    g_shownArmy = nullptr;
    // A caller that allows no cancel gets true whatever the form returned.
    return done || !cancellable;
}

ScreenWarPresenter g_screenWarPresenter;

}  // namespace

// The reference stays valid for the whole run, since the instance is a file-level object.
WarPresenter& GetScreenWarPresenter() { return g_screenWarPresenter; }

u32 RunMarchCommand()
{
    const u32 force = g_currentForce;
    // The point is only checked here and is spent in StartWar, so leaving the form by cancel costs
    // nothing.
    if (!HasCommandPoint(force)) {
        return 0;
    }
    return MarchCommand(force).Run();
}
