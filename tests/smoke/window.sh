#!/bin/bash
# The real program starts with its window titled "Sleevo - [new]", shows the white
# "Standard" disc with a grey hole, and ends with exit code 0 through Exit.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
begin_test "$@"

start_program "$1"
wait_window '^Sleevo - \[new\]$'
screenshot "$work/shot.png"

# At 96 pixels per inch the label surface's top-left corner is at (46, 113) of the
# client area and the disc is 453 pixels wide.
cx=$((X + 46 + 226))
cy=$((Y + 113 + 226))
hole=$(pixel "$work/shot.png" "$cx" "$cy")
disc=$(pixel "$work/shot.png" $((cx + 100)) "$cy")
corner=$(pixel "$work/shot.png" $((X + 46 + 3)) $((Y + 113 + 3)))
echo "hole $hole, disc $disc, outside the disc $corner"
[ "$disc" = "FFFFFF" ] || { echo "the disc is not white"; exit 1; }
[ "$hole" != "FFFFFF" ] && [ "${hole:0:2}" = "${hole:2:2}" ] && [ "${hole:2:2}" = "${hole:4:2}" ] \
    || { echo "the hole is not grey"; exit 1; }
[ "$corner" = "$hole" ] || { echo "outside the disc is not the workspace grey"; exit 1; }

# Exit sits at the right end of the command strip.
click_at 503 70
wait_exit 10
echo "closed through Exit with exit code 0"
