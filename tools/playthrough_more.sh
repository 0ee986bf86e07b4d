#!/usr/bin/env bash
# Plays, as a person would and with a screenshot after every screen, what tools/playthrough.sh
# does not reach: the registration of an officer from the title menu (name, age, sex, face,
# abilities, the list to modify, saving on leaving); a new game with the battles shown and the
# yearly council's pick; the information screens (the force's officers, an officer's window, his
# item and biography, the force's cities and a city's window); an envoy proposing an alliance and
# his audience; conscription with the soldiers' distribution; the settings in play; a save (which
# ends the month), a load; the end menu's restart to the title. Builds first when needed; plays
# on a fresh save folder.
#
#   tools/playthrough_more.sh OUTPUT_DIR
#
# The screenshots are OUTPUT_DIR/click_NN_name.png (640 x 480). A tool, not a test: nothing
# checks what it shows.
set -euo pipefail
source "$(dirname "$0")/playthrough_common.sh" "$@"

echo "screenshots in $out"
wait_ready 200
click 320 237  # 640 x 480
shot title

# The registration: a new officer of two characters, 25 years old, a man with the first face.
click 320 255
shot register_menu
click 380 228  # new
shot register_name
click 380 116
click 404 140
shot register_name_typed
click 524 74
shot register_age
click 380 267  # clear
click 285 267  # 2
click 285 247  # 5
click 250 180
shot register_sex
click 280 237
shot register_face
click 67 120
shot register_editor
click 483 206  # war +
click 460 160  # done
shot register_points_left
click 450 158  # yes
shot register_menu_again
click 380 252  # modify: the list of registered officers
shot register_modify_list
click 425 130  # closed
click 405 202  # leave: save the changes?
shot register_leave_question
click 396 200
shot register_saved
click 317 251

# A new game of the first scenario as its first ruler, the battles shown; the yearly council's
# first proposal taken.
shot title_again
click 320 215
click 320 186
click 440 90
click 565 54
click 310 249
shot settings
click 395 170
to_command_loop event
shot main_map

# The information screens.
command 502 162
shot info_map
click 472 85
shot own_officers
click 200 161
shot officer_window
click 362 120
shot officer_items
click 317 243
shot item_window
click 418 168
click 405 120
shot biography
click 458 184
click 434 120
click 456 50
click 472 121
shot own_cities
click 100 268
shot city_window
click 425 144
click 543 177
click 472 221

# An envoy: an alliance for 12 months with the second ruler of the list, and his audience.
command 370 238
shot diplomacy_menu
click 345 122
shot alliance_rulers
click 250 251
shot alliance_months
click 380 267
click 253 267
click 285 267
click 250 180
shot alliance_envoys
click 200 263
click 198 283  # no conditions
shot alliance_form
click 352 231
shot audience
to_command_loop audience
shot after_audience

# Conscription in the first city, as many as can be raised; 8,000 soldiers to the first officer
# of the distribution.
command 565 238
shot military_menu
click 345 122
click 100 280
click 200 280
shot conscript_amount
click 250 180
shot conscript_form
click 352 231
for _ in $(seq 40); do
  [ "$(pixel 250 180)" = 206010 ] && break  # the number pad's OK button
  press 320 240
  sleep 0.5
done
wait_ready
shot distribution
click 380 267
click 285 227  # 8
click 349 227  # 000
click 250 180
shot distribution_done
click 432 170
shot distribution_question
click 428 168
to_command_loop conscript
shot after_conscript

# The settings in play, then a save to the first slot: the month ends with it.
command 538 162
shot system_menu
click 345 122
shot settings_in_play
click 320 240 3
command 538 162
click 377 122
shot save_slots
click 320 156
shot save_question
click 317 154
to_command_loop next_month
shot next_month
echo "saved game: $(stat -c %s "$home/data/heshuan/SAVEDATA.HN" 2>/dev/null || echo none) bytes"

# The load in play, back to the saved month.
command 538 162
click 412 122
shot load_slots
click 320 156
shot load_question
click 317 154
to_command_loop loaded
shot loaded

# The end menu's restart goes back to the title.
command 538 162
click 445 122
shot end_menu
click 318 244
shot title_after_restart
echo "playthrough: $shots screenshots"
