#!/usr/bin/env bash
# Plays, as a person would and with a screenshot after every screen, a duel in a shown battle: a
# new game of the first scenario as its first ruler with the battles shown, a march of one
# officer of little war (his unit alone; the duel is the last kind the attack offers) on the
# second city of the list; on the field he walks down toward the defenders' unit that comes
# out of the city, challenges it to a duel, and the duel is fought on its screen; then the
# battle goes on, the army retreats and the game is back on the main map. Builds first when
# needed; plays on a fresh save folder.
#
#   tools/playthrough_duel.sh OUTPUT_DIR
#
# The screenshots are OUTPUT_DIR/click_NN_name.png (640 x 480). A tool, not a test: nothing
# checks what it shows. The defenders move by the game's own rules, so a run may need a few days
# of the battle before the challenge, and not every run gets there: the unit's cells are found
# by their colours. It gives up after ten tries.
set -euo pipefail
source "$(dirname "$0")/playthrough_common.sh" "$@"

echo "screenshots in $out"
wait_ready 200
click 320 237  # 640 x 480
new_game_settings 186  # scenario 1
click 395 170
to_command_loop event
shot main_map

# The march: the second city, the fourth officer of the list alone (war 33, 8,000 soldiers).
command 394 162
shot march_targets
click 210 285
click 130 181
shot march_officer
click 490 51
click 247 181
shot march_confirm
click 354 241
wait_battle
shot battle_arrival
# The unit and its food on the arrival cell at the top edge.
click 336 64
shot unit_placed
click 336 64
shot food_placed

# The field's cells are 32 pixels from the top bar's foot (y 48); (cx, cy) is a cell's middle.
ux=336
uy=64
# The move range darkens the rest of the field.
range_shown() {
  [ "$(xwd -silent -id "$win" | convert xwd:- -crop 160x120+0+300 +repage -format '%[fx:mean<0.22]' info:)" = 1 ]
}
# A cell of the move range keeps the colours it had before the range was shown.
cell_mean() { convert "$1" -crop "24x24+$(($2 - 12))+$(($3 - 12))" +repage -format '%[fx:mean]' info:; }
cell_lit() {
  xwd -silent -id "$win" | convert xwd:- "$home/range.png"
  awk -v a="$(cell_mean "$home/orders.png" "$1" "$2")" -v b="$(cell_mean "$home/range.png" "$1" "$2")" \
    'BEGIN { exit !(b > a * 0.85) }'
}
# The question box stands where the window has room: its yes button is looked for in a few
# columns.
answer_yes() {
  local x
  for x in 300 384 450 220; do
    if question_open "$x" 40; then
      click_yes "$x" 40
      return 0
    fi
  done
  return 1
}
# The cells of the field (rows 0 to 11) that hold more than 24 pixels of a colour, in a
# picture; a cell's middle is printed.
cells_of() {
  convert "$1" -crop 640x384+0+48 +repage -depth 8 txt:- |
    awk -F'[,: ]+' -v c="#$2" 'index($0, c) { n[int($1 / 32) "," int($2 / 32)]++ }
      END { for (k in n) if (n[k] > 24) { split(k, a, ","); print n[k], a[1] * 32 + 16, a[2] * 32 + 64 } }'
}
# The person's unit wears red, the defenders dark blue.
OWN_RED=B03000
DEFENDER_BLUE=104070
# The middle of the lowest row of the battle's list in the middle of the screen: its rows are
# dithered in two colours.
last_list_row() {
  xwd -silent -id "$win" | convert xwd:- -crop 1x200+292+150 +repage -depth 8 txt:- |
    awk -F'[,: ]+' 'NR > 1 { c[$2] = $0 } END {
      for (y = 199; y > 0; y--) if (index(c[y - 1], "#104070") && index(c[y], "#206010")) { print y + 150 - 8; exit } }'
}
# Up to the person's orders: notices and speeches are clicked on at the unit's own cell, which at
# the orders' prompt opens its menu with the move range.
to_unit_menu() {
  local i
  for ((i = 0; i < 40; i++)); do
    wait_ready 40
    range_shown && return 0
    shot battle_notice
    xwd -silent -id "$win" | convert xwd:- "$home/orders.png"
    # The view may have scrolled: the unit is where its red is.
    fx= fy=
    read -r _ fx fy < <(cells_of "$home/orders.png" $OWN_RED | sort -rn | head -n 1) || true
    if [ -n "$fx" ]; then ux=$fx uy=$fy; fi
    press "$ux" "$uy"
    sleep 0.5
  done
  return 1
}
# The enemy beside the unit, tried cell by cell: his cell opens the list of the attack's kinds;
# any other asks to move there (or to stop the attack) and is answered no.
attack_beside() {
  local at
  for at in "0 32" "32 0" "-32 0" "0 -32"; do
    # shellcheck disable=SC2086  # the two offsets
    set -- $at
    click $((ux + $1)) $((uy + $2))
    [ -n "$(last_list_row)" ] && return 0
    click 320 240 3
  done
  return 1
}
MOVES=("0 64" "-32 64" "32 64" "-64 32" "64 32")
missed=0
dueled=
for day in 1 2 3 4 5 6 7 8 9 10; do
  to_unit_menu || break
  shot "unit_menu_day$day"
  # The defender nearest: when he seems beside the unit, the cells around it are tried.
  ex= ey=
  read -r ex ey < <(cells_of "$home/orders.png" $DEFENDER_BLUE | cut -d' ' -f2- | awk -v x="$ux" -v y="$uy" \
    '{ d = ($1 > x ? $1 - x : x - $1) + ($2 > y ? $2 - y : y - $2); if (!best || d < best) { best = d; p = $0 } }
     END { print p }') || true
  if [ -n "${ex:-}" ] && [ $(((ex - ux) * (ex - ux) + (ey - uy) * (ey - uy))) -le 2048 ] && attack_beside; then
    :
  else
    range_shown || to_unit_menu || break
    # Two cells down toward the city, or as far as the range lets: the defenders come out to
    # meet him. A move that asks nothing fell on the unit's own menu: it is closed and the next
    # cell of the list is tried.
    set -- "${MOVES[$((missed % ${#MOVES[@]}))]}"
    tx=$((ux + ${1% *})) ty=$((uy + ${1#* }))
    while [ "$ty" -gt "$uy" ] && ! cell_lit "$tx" "$ty"; do ty=$((ty - 32)); done
    [ "$ty" -gt "$uy" ] || { tx=$ux ty=$((uy + 32)); }
    click "$tx" "$ty"
    shot move_question
    if ! answer_yes; then
      missed=$((missed + 1))
      click 320 240 3
      continue
    fi
    ux=$tx uy=$ty
    if answer_yes; then  # next to an enemy: attack him?
      shot attack_target
      attack_beside || continue
    else
      shot facing
      click 320 240 3  # the facing panel closed: the unit keeps its facing
      continue
    fi
  fi
  # The kinds in a list centred on the screen; the duel is the last row.
  shot attack_kinds
  click 318 "$(last_list_row)"
  shot challenge
  dueled=1
  break
done
[ -n "$dueled" ] || echo "  (no duel after ten tries)"
# The challenge, its answer and the duel's screen up to its end; then the battle's notices. When
# the battle goes on, the whole army retreats through the battle menu (opened by a click on open
# ground at the orders' prompt).
DUEL_TOP=402050
MENU_ROW=206010
menu_open() { [ "$(pixel 300 205)" = $MENU_ROW ] && [ "$(pixel 300 247)" = $MENU_ROW ]; }
for _ in $(seq 80); do
  top=$(pixel 300 5)
  if [ "$top" = $DUEL_TOP ]; then
    shot duel
    press 320 240
    sleep 1
  elif [ "$top" = $BATTLE_BAR ]; then
    wait_ready 40
    if menu_open; then
      shot battle_menu
      click 315 267  # retreat
      click 315 254  # the whole army
      answer_yes || true
      shot retreating
    else
      # A right click moves a notice on, closes the facing panel and at the orders' prompt opens
      # the battle menu.
      shot battle
      press 100 300 3
    fi
  else
    break
  fi
done
to_command_loop aftermath
shot main_map_after_battle
echo "playthrough: $shots screenshots"
