#!/bin/bash
# In the real window: "Select Image" with a PNG shows it on the disc, clipped by
# the disc and covered by the hole.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
begin_test "$@"

# A red picture larger than the label.
/usr/bin/convert -size 500x500 xc:'#ff0000' "$work/red.png"

start_program "$1"
wait_window '^Sleevo - \[new\]$'
main=$WID; mx=$X; my=$Y

# "Select Image" at the top of the Background group.
select_image "$work/red.png"
sleep 0.3
screenshot "$work/shot.png"

sx=$((mx + 46)); sy=$((my + 113))
disc=$(pixel "$work/shot.png" $((sx + 200)) $((sy + 100)))
hole=$(pixel "$work/shot.png" $((sx + 226)) $((sy + 226)))
corner=$(pixel "$work/shot.png" $((sx + 3)) $((sy + 3)))
echo "disc $disc, hole $hole, outside the disc $corner"
[ "$disc" = "FF0000" ] || { echo "the picture is not on the disc"; exit 1; }
[ "$hole" != "FF0000" ] && [ "${hole:0:2}" = "${hole:2:2}" ] || { echo "the hole does not cover it"; exit 1; }
[ "$corner" = "$hole" ] || { echo "the picture is not clipped by the disc"; exit 1; }

exit_without_saving
