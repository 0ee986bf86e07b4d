#!/usr/bin/env bash
# Plays the real program as a person would, under a virtual X display, and keeps a screenshot of
# every screen: the title, a new game of the first scenario as its first ruler, a month of
# commands (a development, a reward to an officer), a march to a shown battle with a few orders
# and a retreat, and a save. Builds first when needed; plays on a fresh save folder.
#
#   tools/playthrough.sh OUTPUT_DIR
#
# The screenshots are OUTPUT_DIR/click_NN_name.png (640 x 480). The script is a tool, not a test:
# nothing checks what it shows. tools/playthrough_more.sh plays the screens this one does not
# reach; both use tools/playthrough_common.sh.
set -euo pipefail
source "$(dirname "$0")/playthrough_common.sh" "$@"

echo "screenshots in $out"
# Start: the window-size menu (the display is wider than 800), then the title menu.
wait_ready 200
shot window_size
click 320 237  # 640 x 480
shot title
click 320 215  # new game
shot scenarios
click 320 186  # scenario 1
shot ruler_choice
click 440 90  # the first force's ruler becomes the person's
shot ruler_chosen
click 565 54  # confirm
shot settings
click 310 249  # battles shown
shot settings_battles_shown
click 395 170  # confirm
shot new_game
to_command_loop event
shot main_map

# A development command: the ruler's city, then confirm.
command 580 302
shot develop_cities
click 120 271
click 505 203
shot develop_result
click 320 294
to_command_loop after_develop

# A personnel command: a reward of 100 gold to the last officer of the list.
command 430 162
shot personnel_menu
click 348 124
shot reward_officers
click 200 438
shot reward_amount
click 378 269  # clear
click 256 269  # 1
click 346 249  # 00
click 247 181  # confirm the amount
shot reward_confirm
click 355 217
shot reward_answer
to_command_loop after_reward

# The march: the second city on the list, four officers, the food offered, confirm.
command 394 162
shot march_targets
click 210 285
shot march_officers
for y in 121 201 281 361; do click 130 "$y"; done
click 490 51
shot march_food
click 247 181
shot march_confirm
click_tick 355 180 320
wait_battle
shot battle_arrival
# The units' arrival cells along the top edge, one for each unit the first day brings; once all
# have come, a click on open ground opens the battle menu.
MENU_ROW=206010
menu_open() { [ "$(pixel 300 205)" = $MENU_ROW ] && [ "$(pixel 300 247)" = $MENU_ROW ]; }
for x in 320 288 352 256 384 224 416 192; do
  menu_open && break
  click "$x" 64
  shot battle_cell
done
menu_open || { click 100 300; }
shot battle_menu
# The day's orders ended (confirmed); on the next day the menu again, and the retreat, confirmed.
click 315 287
shot battle_end_orders
click_yes
for _ in $(seq 30); do
  menu_open && break
  click 100 300
  menu_open || shot battle_day
done
shot battle_menu_next_day
click 315 267
shot battle_retreat
click 315 254  # the whole army
click_yes
shot battle_retreating
# Back on the main map after the battle's aftermath.
to_command_loop aftermath
shot main_map_after_battle

# The save: the system group's save item, the first slot, confirm.
command 538 162
shot system_menu
click 380 124
shot save_slots
click 320 156
shot save_question
click_yes
shot saved
echo "saved game: $(stat -c %s "$home/data/heshuan/SAVEDATA.HN" 2>/dev/null || echo none) bytes"
echo "playthrough: $shots screenshots"
