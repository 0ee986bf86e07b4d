#!/usr/bin/env bash
# Plays, as a person would and with a screenshot after every screen, the yearly tournament with
# the person's own fighters: a new game of the fourth scenario (January 191) as its first ruler in
# the fictional mode (its switches hold the tournament); three months ended by saves; in April
# the emperor may hold the tournament and invite four of the forces that have two strong
# fighters. When he does not, or does not invite the person, the March save is loaded and the
# month played again (up to eight times). The person marks his two strongest officers in the
# list, watches the bouts, sees the bracket before each bout, the duels on their screen, the
# final bracket, the results and the prizes, and is back on the main map. Builds first when
# needed; plays on a fresh save folder.
#
#   tools/playthrough_tournament.sh OUTPUT_DIR
#
# The screenshots are OUTPUT_DIR/click_NN_name.png (640 x 480). A tool, not a test: nothing
# checks what it shows. The watched bouts take most of its run.
set -euo pipefail
source "$(dirname "$0")/playthrough_common.sh" "$@"

echo "screenshots in $out"
wait_ready 200
click 320 237  # 640 x 480
new_game_settings 245  # scenario 4
click 360 189  # the fictional mode: its switches, all on
shot fictional_switches
click 350 159
shot settings
click 395 170
to_command_loop event
shot main_map

# A save to the first slot ends the month.
save_month() {
  command 538 162
  click 377 122
  click 320 156
  click 317 154
}
load_month() {
  command 538 162
  click 412 122
  click 320 156
  click 317 154
}
save_month
to_command_loop february
save_month
to_command_loop march
shot march
save_month

# The officer list's dark blue body down the column x = 330.
LIST_BODY=002060
officer_list_open() {
  [ "$(xwd -silent -id "$win" | convert xwd:- -crop 1x280+330+120 +repage -depth 8 txt:- |
    grep -ci "#$LIST_BODY")" -gt 150 ]
}
# April's events up to the person's turn (1) or to the tournament's pick of fighters (0).
april() {
  local i
  for ((i = 0; i < 40; i++)); do
    wait_ready
    at_command_loop && return 1
    officer_list_open && return 0
    shot april
    move_on
  done
  return 1
}
held=
for try in 1 2 3 4 5 6 7 8; do
  if april; then
    held=1
    break
  fi
  echo "  (April without the person's tournament, try $try)"
  load_month
  to_command_loop loaded
  save_month
done
[ -n "$held" ] || { echo "playthrough: no tournament in eight tries" >&2; exit 1; }

# The pick: the list is sorted by war; the first two rows, then done.
shot pick_fighters
click 300 121
click 300 141
shot fighters_marked
click 460 51
# Up to the person's turn: the question of watching (at the top right) is answered yes; a screen
# that holds still (a speech, the bracket, a duel's pause) is shot and clicked on; a duel's
# motions are left to play, with a screenshot every few seconds.
last=
shown=
presses=0
for ((i = 0; i < 600; i++)); do
  now=$(frame)
  if [ "$now" = "$last" ]; then
    at_command_loop && break
    if question_open 450 0 100; then
      shot watch_question
      click_yes 450 0 100
      continue
    fi
    if [ "$now" != "$shown" ]; then
      shot tournament
      shown=$now
      presses=0
    fi
    # A box that a click in the middle does not close is left to the events' loop below.
    presses=$((presses + 1))
    ((presses <= 4)) || break
    press 320 240
  elif ((i % 16 == 0)); then
    shot tournament_duel
  fi
  last=$now
  sleep 0.3
done
to_command_loop after_tournament
shot main_map_after
echo "playthrough: $shots screenshots"
