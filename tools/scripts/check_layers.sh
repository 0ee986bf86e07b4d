#!/usr/bin/env bash
# Refuses an include that runs up the layers of src/. Bottom to top:
#
#   0 host       src/host (the interface and what both backends share)
#   1 platform   src/platform
#   2 toolkit    src/toolkit
#   3 world      src/world
#   4 screens    src/screens
#   5 game       src/flow, src/strategy, src/war, src/setup (they call each other)
#   6 program    src/main.cpp
#
# A file may include headers of its own layer and of the layers below. The backends
# (src/host/sdl, src/host/headless) include only the host layer and themselves, and nothing
# outside them includes a backend's header or SDL. No file of src/ includes tools/ or tests/.
# Where a lower layer must call up, it declares the need in a header of its own
# (world/outside_calls.h) and a higher layer defines it.
#
# Usage: tools/scripts/check_layers.sh [repository root]; prints each refused include as
# file:line and exits 1 when there is one. The includes still being cut are listed, one
# "file include" a line, in tools/scripts/layer_exceptions.txt: they are printed but let
# through, and an entry that no longer matches an include is refused, so the list only shrinks.
set -euo pipefail
cd "${1:-$(dirname "$0")/../..}"

exceptions=tools/scripts/layer_exceptions.txt
[ -f "$exceptions" ] || exceptions=/dev/null
# shellcheck disable=SC2046  # the paths of src/ hold no blanks
awk '
FILENAME == EXCEPTIONS {
    if ($0 !~ /^[ \t]*(#|$)/) { waiting[$1 " " $2] = 1; listed[$1 " " $2] = FNR }
    next
}
function layer_of_dir(d) {
    if (d == "host") return 0
    if (d == "platform") return 1
    if (d == "toolkit") return 2
    if (d == "world") return 3
    if (d == "screens") return 4
    if (d == "flow" || d == "strategy" || d == "war" || d == "setup") return 5
    return -1
}
function layer_name(n) {
    return n == 0 ? "host" : n == 1 ? "platform" : n == 2 ? "toolkit" : n == 3 ? "world" : \
           n == 4 ? "screens" : n == 5 ? "game units" : "program"
}
function refuse(why) {
    if ((FILENAME " " target) in waiting) {
        printf "%s:%d: #include \"%s\": still waiting to be cut (%s)\n", FILENAME, FNR, target, why
        delete listed[FILENAME " " target]
        return
    }
    printf "%s:%d: #include \"%s\": %s\n", FILENAME, FNR, target, why
    bad = 1
}
FNR == 1 {
    n = split(FILENAME, part, "/")
    backend = ""
    if (FILENAME == "src/main.cpp") {
        layer = 6
    } else {
        layer = layer_of_dir(part[2])
        if (layer == 0 && (part[3] == "sdl" || part[3] == "headless") && n > 3) backend = part[3]
        if (layer < 0) {
            printf "%s: src/%s is in no layer (add it to tools/scripts/check_layers.sh)\n", FILENAME, part[2]
            bad = 1
        }
    }
}
/^[ \t]*#[ \t]*include[ \t]*[<"]/ {
    line = $0
    sub(/^[ \t]*#[ \t]*include[ \t]*/, "", line)
    quoted = substr(line, 1, 1) == "\""
    target = substr(line, 2)
    sub(/[">].*$/, "", target)
    if (!quoted) {
        if (target ~ /^SDL/ && backend != "sdl") refuse("SDL belongs to the SDL backend")
        next
    }
    if (target ~ /^\.\.\//) {
        if (target !~ /resources\//) refuse("reaches outside src/ (only resources/ may be read so)")
        next
    }
    if (index(target, "/") == 0) next  # beside the file
    split(target, tpart, "/")
    if (tpart[1] == "datakit" || tpart[1] == "tools" || tpart[1] == "tests" || tpart[1] == "support") {
        refuse("game code includes no tool or test")
        next
    }
    to = layer_of_dir(tpart[1])
    if (to < 0) { refuse("names no layer of src/"); next }
    tbackend = (to == 0 && (tpart[2] == "sdl" || tpart[2] == "headless")) ? tpart[2] : ""
    if (tbackend != "" && tbackend != backend) { refuse("a backend header is for that backend alone"); next }
    if (backend != "" && to != 0) { refuse("a backend includes nothing above the host layer"); next }
    if (to > layer) refuse(sprintf("the %s layer includes nothing of the %s layer above it", layer_name(layer), layer_name(to)))
}
END {
    for (entry in listed) {
        printf "%s:%d: \"%s\" is no longer an upward include: delete the entry\n", EXCEPTIONS, listed[entry], entry
        bad = 1
    }
    exit bad
}
' EXCEPTIONS="$exceptions" "$exceptions" $(find src -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.inc' \) | LC_ALL=C sort) ||
  { echo "check_layers: upward includes refused (see above)" >&2; exit 1; }
