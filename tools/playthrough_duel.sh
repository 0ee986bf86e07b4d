#!/usr/bin/env bash
# Plays, as a person would and with a screenshot after every screen, a duel in a shown battle: a
# new game of the first scenario as its first ruler with the battles shown, a march of one
# officer of little war (his unit alone) on the second city of the list; on the field he walks
# toward the nearest defender, challenges him to a duel (the game's own question and prompt after
# the move, or a click on a defender found beside him), and the duel is fought on its screen; then
# the battle goes on, the army retreats and the game is back on the main map. Builds first when
# needed; plays on a fresh save folder.
#
#   tools/playthrough_duel.sh OUTPUT_DIR
#
# The screenshots are OUTPUT_DIR/click_NN_name.png (640 x 480). A tool, not a test: nothing
# checks what it shows. The defenders move by the game's own rules, so a run may need a few days
# of the battle before the challenge, and a defender may refuse it (then the unit tries again the
# next day). It gives up after ten days.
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
click_tick 355 180 320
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
# The cells' mean brightness in a picture of the field, a figure a cell (20 x 12, row by row).
cell_means() {
  convert "$1" -crop 640x384+0+48 +repage -scale '20x12!' -colorspace gray -depth 8 gray:- | od -An -tu1 -v |
    tr -s ' ' '\n' | grep -v '^$'
}
# The cells of the move range: they keep the brightness they had before the range was shown
# (the pointer is moved off the field first, so that no information box covers them).
lit_cells() {
  xdotool mousemove --window "$win" 2 478
  sleep 0.5
  xwd -silent -id "$win" | convert xwd:- "$home/range.png"
  paste <(cell_means "$home/orders.png") <(cell_means "$home/range.png") |
    awk '{ i = NR - 1; if ($2 > $1 * 0.85 && $1 > 0) print i % 20 * 32 + 16, int(i / 20) * 32 + 64 }'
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
# The person's unit wears red (the view may have scrolled, so its cell is looked for again),
# the defenders dark blue.
OWN_RED=B03000
DEFENDER_BLUE=104070
# Where the pointer rests on a unit the game opens its information box (136 x 132, beside the
# cell, on the panel's brown): the defenders' figures are written light, the attackers' orange.
# That tells a defender from the person's unit, from a sprite's colours or a menu alike.
PANEL_BROWN=908050
DEFENDER_TEXT=E0D0C0
defender_at() {
  local x=$(($1 - 16)) y=$(($2 - 16)) counts
  xdotool mousemove --window "$win" "$1" "$2"
  sleep 0.6
  if [ $x -lt 320 ]; then x=$((x + 80)); else x=$((x - 200)); fi
  if [ $y -lt 192 ]; then y=$((y + 16)); else y=$((y - 100)); fi
  [ $x -ge 0 ] || x=0
  [ $y -ge 0 ] || y=0
  counts=$(xwd -silent -id "$win" | convert xwd:- -crop "120x100+$((x + 8))+$((y + 6))" +repage -depth 8 txt:- |
    awk -v brown="#$PANEL_BROWN" -v light="#$DEFENDER_TEXT" \
      'index($0, brown) { b++ } index($0, light) { l++ } END { print b + 0, l + 0 }')
  awk -v c="$counts" 'BEGIN { split(c, n, " "); exit !(n[1] > 6000 && n[2] > 500) }'
}
# The cell of a defender beside the unit (the duel's reach), the side toward the city first.
defender_beside() {
  local at x y
  for at in "0 32" "-32 0" "32 0" "0 -32"; do
    x=$((ux + ${at% *})) y=$((uy + ${at#* }))
    [ $x -gt 0 ] && [ $x -lt 640 ] && [ $y -gt 48 ] && [ $y -lt 432 ] || continue
    if defender_at "$x" "$y"; then
      echo "$x $y"
      return 0
    fi
  done
  return 1
}
# The battle's lists (the attack's kinds, the battle menu, ...) are centred, 72 pixels wide for
# names of up to four characters, with rows of 20 pixels: n rows start at y = 246 - 10n. A row is
# told by the mask of its light text; this is the duel's ("单挑") as the game writes it.
DUEL_ROW_MASK=32a535f9
last_list_row() {
  xwd -silent -id "$win" | convert xwd:- -crop 1x200+292+150 +repage -depth 8 txt:- |
    awk -F'[,: ]+' 'NR > 1 { c[$2] = $0 } END {
      for (y = 199; y > 0; y--) if (index(c[y - 1], "#104070") && index(c[y], "#206010")) { print y + 150 - 8; exit } }'
}
row_mask() {
  convert "$1" -crop "64x20+288+$2" +repage -fill black +opaque "#$DEFENDER_TEXT" -fill white -opaque "#$DEFENDER_TEXT" \
    -depth 1 gray:- | md5sum | cut -c1-8
}
# The middle of the list's duel row, when the list open is the attack's kinds and offers it.
duel_row() {
  local last n k y
  last=$(last_list_row)
  [ -n "$last" ] || return 1
  n=$(((last - 236 + 5) / 10))
  [ $n -ge 1 ] && [ $n -le 6 ] || return 1
  xwd -silent -id "$win" | convert xwd:- "$home/list.png"
  for ((k = 0; k < n; k++)); do
    y=$((246 - 10 * n + 20 * k))
    if [ "$(row_mask "$home/list.png" "$y")" = $DUEL_ROW_MASK ]; then
      echo $((y + 10))
      return 0
    fi
  done
  return 1
}
# The unit's menu and the prompts open in the middle of the field, where they would cover the
# cells the unit walks through; dragged once by their frame's foot (y 260 for both) to the
# bottom left corner, they open there for the rest of the battle.
drag_to_corner() {
  xdotool mousemove --window "$win" 320 260
  sleep 0.2
  xdotool mousedown 1
  sleep 0.3
  xdotool mousemove --window "$win" 200 400
  sleep 0.3
  xdotool mousemove --window "$win" 2 478
  sleep 0.3
  xdotool mouseup 1
  wait_ready 20
}
# Up to the person's orders: notices and speeches are clicked on at the unit's own cell, which at
# the orders' prompt opens its menu with the move range.
to_unit_menu() {
  local i
  for ((i = 0; i < 40; i++)); do
    wait_ready 40
    range_shown && return 0
    shot battle_notice
    # The picture before the range, with the pointer off the field (no information box on it).
    xdotool mousemove --window "$win" 2 478
    sleep 0.3
    xwd -silent -id "$win" | convert xwd:- "$home/orders.png"
    fx= fy=
    read -r _ fx fy < <(cells_of "$home/orders.png" $OWN_RED | sort -rn | head -n 1) || true
    if [ -n "$fx" ]; then ux=$fx uy=$fy; fi
    press "$ux" "$uy"
    sleep 0.5
  done
  return 1
}
# After the duel's row: the challenge's speeches up to the duel's screen (0), or, when the
# challenge is refused, up to the unit's orders of the next day (1).
DUEL_TOP=402050
to_duel_screen() {
  local i
  for ((i = 0; i < 40; i++)); do
    [ "$(pixel 300 5)" = $DUEL_TOP ] && return 0
    wait_ready 20
    [ "$(pixel 300 5)" = $DUEL_TOP ] && return 0
    range_shown && return 1
    shot challenge
    press "$ux" "$uy"
    sleep 0.5
  done
  return 1
}
# Picks the duel in the open list of the attack's kinds; without it the list is closed (a right
# click; the list after a move has no cancel, and its first kind, the plain attack, is taken).
pick_duel() {
  local y
  shot attack_kinds
  if y=$(duel_row); then
    click 318 "$y"
    shot challenge
    to_duel_screen
    return
  fi
  echo "  (the list open offers no duel)"
  click 320 240 3
  y=$(last_list_row)
  if [ -n "$y" ]; then
    click 318 $((246 - 10 * ((y - 236 + 5) / 10) + 10))
  fi
  return 1
}
missed=0
dueled=
for day in 1 2 3 4 5 6 7 8 9 10; do
  to_unit_menu || break
  if [ "$day" = 1 ]; then
    drag_to_corner  # the unit's menu
    click 320 240 3  # back to the orders' prompt
    drag_to_corner  # the prompt
    to_unit_menu || break
  fi
  shot "unit_menu_day$day"
  # A defender beside the unit: a click on him opens the attack's kinds.
  if at=$(defender_beside); then
    # shellcheck disable=SC2086  # x and y
    click $at
    if pick_duel; then
      dueled=1
      break
    fi
    continue
  fi
  range_shown || continue
  # The move: to the cell of the range nearest the nearest defender (his colours are only a
  # guide; beside him the game itself asks to attack), or down toward the city when none is seen.
  ex=$ux ey=$((uy + 320))
  read -r ex ey < <(cells_of "$home/orders.png" $DEFENDER_BLUE | cut -d' ' -f2- | awk -v x="$ux" -v y="$uy" \
    '{ d = ($1 > x ? $1 - x : x - $1) + ($2 > y ? $2 - y : y - $2); if (!best || d < best) { best = d; p = $0 } }
     END { if (p) print p }') || true
  tx= ty=
  read -r tx ty < <(lit_cells | awk -v x="$ux" -v y="$uy" -v ex="$ex" -v ey="$ey" \
    '($1 != x || $2 != y) && ($1 != ex || $2 != ey) {
       d = ($1 > ex ? $1 - ex : ex - $1) + ($2 > ey ? $2 - ey : ey - $2)
       print d, ($1 > x ? $1 - x : x - $1) + ($2 > y ? $2 - y : y - $2), $1, $2 }' |
    sort -n -k1,1 -k2,2 | sed -n "$((missed % 3 + 1))p" | cut -d' ' -f3-) || true
  [ -n "$tx" ] || { tx=$ux ty=$((uy + 32)); }
  click "$tx" "$ty"
  shot move_question
  if ! answer_yes; then
    missed=$((missed + 1))
    click 320 240 3
    continue
  fi
  ux=$tx uy=$ty
  if answer_yes; then  # next to an enemy: attack him? The prompt asks which unit.
    shot attack_target
    if at=$(defender_beside); then
      # shellcheck disable=SC2086  # x and y
      click $at
      if pick_duel; then
        dueled=1
        break
      fi
    else
      echo "  (no defender found beside the unit)"
      click 320 240 3  # a cancel: asked whether to stop the attack
      answer_yes || true
    fi
  else
    shot facing
    click 320 240 3  # the facing panel closed: the unit keeps its facing
  fi
done
[ -n "$dueled" ] || echo "  (no duel after ten days)"
# The challenge, its answer and the duel's screen up to its end; then the battle's notices. When
# the battle goes on, the whole army retreats through the battle menu (opened by a click on open
# ground at the orders' prompt).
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
