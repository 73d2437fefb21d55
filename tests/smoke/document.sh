#!/bin/bash
# In the real window: save a label with two items, New, Open it again, and the two
# items and the caption with the path are back.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
begin_test "$@"

start_program "$1"
wait_window '^Sleevo - \[new\]$'
main=$WID; mx=$X; my=$Y
insert_text "First line"
insert_text "Second line"
screenshot "$work/before.png"

# Save as, at (275, 70) in the command strip.
click_at 275 70
wait_window '^Save As$'
xdotool type --delay 10 "$work/two.lbl"
xdotool key Return
WID=$main
wait_window "^Sleevo - $work/two.lbl\$"
[ -f "$work/two.lbl" ] || { echo "no label file"; exit 1; }

# New: unchanged, so nothing is asked.
click_at 45 70
wait_window '^Sleevo - \[new\]$'
screenshot "$work/empty.png"

# Open.
click_at 123 70
wait_window '^Open$'
xdotool type --delay 10 "$work/two.lbl"
xdotool key Return
WID=$main
wait_window "^Sleevo - $work/two.lbl\$"
sleep 0.3
screenshot "$work/after.png"

# The two items: at the top of the disc before, gone after New, back after Open.
region() { darkest "$1" $((mx + 46 + 196)) $((my + 113 + 10)) 60 30; }
echo "items before $(region "$work/before.png"), after New $(region "$work/empty.png"), after Open $(region "$work/after.png")"
[ "$(region "$work/empty.png")" -gt 200 ] && [ "$(region "$work/after.png")" -lt 100 ] \
    || { echo "the items did not come back"; exit 1; }
cmp <(/usr/bin/convert "$work/before.png" -crop 453x453+$((mx + 46))+$((my + 113)) rgb:-) \
    <(/usr/bin/convert "$work/after.png" -crop 453x453+$((mx + 46))+$((my + 113)) rgb:-) \
    || { echo "the label does not look as it did"; exit 1; }

click_at 503 70
wait_exit 10
