# Shared by the tools/playthrough*.sh scripts: builds the program and its free
# data set, starts a virtual X display (the first free of ten from :60, or from
# :$HESHUAN_PLAYTHROUGH_DISPLAY) and the game on a fresh save folder, and
# defines the clicks, waits and screenshots the scripts are made of. Sourced, not run, with the
# screenshots' folder as its argument; it goes to the repository's root.
#
# Every wait polls the window for a change, then for a frame that holds still, so a run keeps
# pace with the program on a slow machine; a step that times out says so and the run goes on (its
# screenshot shows why). Needs Xvfb, xdotool, xwd and ImageMagick (installed with the build's
# packages).
out=${1:?usage: $0 OUTPUT_DIR}
mkdir -p "$out"
out=$(cd "$out" && pwd)
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source tools/scripts/setup.sh
heshuan_install_packages "${HESHUAN_PLAYTHROUGH_PACKAGES[@]}"
# The program and its free data set only, in the build folder ./play uses.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "${HESHUAN_JOBS:-4}" --target heshuan heshuan_free_data_set >/dev/null

# A free display of ten from the first one.
first_display=${HESHUAN_PLAYTHROUGH_DISPLAY:-60}
display=
for ((n = first_display; n < first_display + 10; n++)); do
  if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then
    display=:$n
    break
  fi
done
[ -n "$display" ] || { echo "playthrough: displays :$first_display to :$((first_display + 9)) are all taken" >&2; exit 1; }
home=$(mktemp -d)
xvfb_pid=
game_pid=
finish() {
  if [ -n "$game_pid" ]; then kill "$game_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$home"
}
trap finish EXIT
trap 'exit 130' INT TERM
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >"$home/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config SDL_AUDIODRIVER=dummy build/heshuan >"$home/game.log" 2>&1 &
game_pid=$!
win=
for _ in $(seq 100); do
  win=$(xdotool search --class heshuan 2>/dev/null | head -n 1 || true)
  [ -n "$win" ] && break
  sleep 0.1
done
[ -n "$win" ] || { echo "playthrough: the game's window did not open" >&2; cat "$home/game.log" >&2; exit 1; }

shots=0
frame() { xwd -silent -id "$win" | md5sum | cut -c1-32; }
pixel() { xwd -silent -id "$win" | convert xwd:- -format "%[hex:p{$1,$2}]" info:; }
not_black() { [ "$(xwd -silent -id "$win" | convert xwd:- -format '%[fx:mean>0]' info:)" = 1 ]; }
# Waits (up to $1 quarter seconds) for the frame to differ from $2.
wait_change() {
  local i
  for ((i = 0; i < $1; i++)); do
    [ "$(frame)" != "$2" ] && return 0
    sleep 0.25
  done
  return 1
}
# Waits for a frame that is not black and holds still for a second and a quarter: longer than a
# chosen item's blinking or a fade's steps, which hold still for a moment each.
wait_ready() {
  local i a b still=0
  a=$(frame)
  for ((i = 0; i < ${1:-160}; i++)); do
    sleep 0.25
    b=$(frame)
    if [ "$a" = "$b" ]; then
      still=$((still + 1))
      [ $still -ge 5 ] && not_black && return 0
    else
      still=0
    fi
    a=$b
  done
  echo "  (the screen did not settle)"
}
# A press the game sees: it polls the button between frames, so the button is held a while
# (longer than a frame of a busy machine).
press() {
  xdotool mousemove --window "$win" "$1" "$2"
  sleep 0.1
  xdotool mousedown "${3:-1}"
  sleep 0.3
  xdotool mouseup "${3:-1}"
}
# Clicks, waits for the screen to answer and settle; clicks once more when it does not answer.
click() {
  local before
  before=$(frame)
  press "$@"
  if ! wait_change 20 "$before"; then
    press "$@"
    wait_change 20 "$before" || echo "  (no change after the click at $1,$2)"
  fi
  wait_ready
}
# A command button: pressed again while nothing stays open over the map (a press that comes
# while the game is still closing the last command's windows is not seen).
map_frame() { xwd -silent -id "$win" | convert xwd:- -crop 336x480+0+0 +repage rgb:- | md5sum | cut -c1-32; }
command() {
  local before i
  wait_ready
  before=$(map_frame)
  for _ in 1 2 3; do
    press "$1" "$2"
    for ((i = 0; i < 12; i++)); do
      [ "$(map_frame)" != "$before" ] && break
      sleep 0.25
    done
    wait_ready
    [ "$(map_frame)" != "$before" ] && return 0
  done
  echo "  (the command at $1,$2 opened nothing)"
}
shot() {
  shots=$((shots + 1))
  local name
  name=$(printf 'click_%02d_%s.png' "$shots" "$1")
  xwd -silent -id "$win" | convert xwd:- "$out/$name"
  echo "$name"
}
# The main map with its command window, waiting for a command: no speech box over the map and
# no scene over the command points' black box (a scene's walls and floors have the board's colours).
COMMAND_PANEL=E0A080
SPEECH_FRAME=304000
POINTS_BOX=000000
at_command_loop() {
  [ "$(pixel 600 100)" = $COMMAND_PANEL ] && [ "$(pixel 150 300)" != $SPEECH_FRAME ] &&
    [ "$(pixel 416 190)" = $POINTS_BOX ]
}
# Passes the month's events (speeches, notices, questions, the yearly council) up to the
# person's turn: a click moves a speech on; where it does nothing, a click on the council's first
# officer picks his proposal as the year's goal, and a right click answers a question.
to_command_loop() {
  local i
  for ((i = 0; i < ${2:-40}; i++)); do
    wait_ready
    at_command_loop && return 0
    shot "$1"
    move_on
  done
  echo "  (the person's turn did not come)"
}
# One step of the events: a click in the middle, on the council's first officer, then a right
# click, until the screen answers.
move_on() {
  local before at
  before=$(frame)
  for at in "320 240 1" "210 235 1" "320 240 3"; do
    # shellcheck disable=SC2086  # x, y and the button
    press $at
    wait_change 8 "$before" && break
  done
}
# The title's new game: the scenario in row y = $1 of the list (186 the first, 20 a row), the
# first force's ruler, the battles shown; the settings dialog stays open for more choices.
new_game_settings() {
  click 320 215
  click 320 "$1"
  click 440 90
  click 565 54
  click 310 249
}
# Up to the shown battle's screen (its top bar) through the notices of the march.
BATTLE_BAR=908050
wait_battle() {
  local i
  for ((i = 0; i < 240; i++)); do
    [ "$(pixel 300 5)" = $BATTLE_BAR ] && break
    sleep 0.25
  done
  wait_ready
}
# The yes button of a question box, wherever the box stands in the column x = $1 (300 unless
# told) from y = $2 (80 unless told) to $3 (400 unless told).
YES_BUTTON=104070
yes_button_y() {
  local top=${2:-80}
  xwd -silent -id "$win" | convert xwd:- -crop "1x$((${3:-400} - top))+${1:-300}+$top" +repage -depth 8 txt:- |
    awk -F'[,:]' -v yes="#$YES_BUTTON" -v top="$top" '!found && index($0, yes) { print $2 + top + 4; found = 1 }'
}
question_open() { [ -n "$(yes_button_y "$@")" ]; }
click_yes() {
  local y
  y=$(yes_button_y "$@")
  if [ -n "$y" ]; then click "${1:-300}" "$y"; else echo "  (no question to answer)"; fi
}
# The tick of a confirmation (the march's), found down the column x = $1 from y = $2 to $3: the
# box grows with the rows it lists, so the tick stands lower the fewer officers march.
TICK_GREEN=206010
click_tick() {
  local y
  y=$(xwd -silent -id "$win" | convert xwd:- -crop "1x$(($3 - $2))+$1+$2" +repage -depth 8 txt:- |
    awk -F'[,:]' -v tick="#$TICK_GREEN" -v top="$2" '!found && index($0, tick) { print $2 + top - 5; found = 1 }')
  if [ -n "$y" ]; then click "$1" "$y"; else echo "  (no tick to click at x $1)"; fi
}
