#!/usr/bin/env bash
# Refuses a stand-in coming back: every unit of the game is built, so no routine of src/ may be
# marked STAND_IN and there is no src/pending/ folder to hold one. Usage: stand_ins.sh.
set -euo pipefail
cd "$(dirname "$0")/../.."

found=$(grep -rnw STAND_IN src || true)
if [ -d src/pending ] || [ -n "$found" ]; then
  echo "stand-ins are gone from the game: build the real routine in its own unit instead"
  [ -d src/pending ] && echo "  src/pending/"
  [ -n "$found" ] && echo "$found" | sed 's/^/  /'
  exit 1
fi
