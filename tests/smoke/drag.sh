#!/bin/bash
# In the real window: an inserted item dragged 40 pixels right and 20 down ends
# there, and the caption shows the asterisk.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
begin_test "$@"

start_program "$1"
wait_window '^Sleevo - \[new\]$'
insert_text "Drag me"
screenshot "$work/before.png"
drag_inserted_item
screenshot "$work/after.png"
title=$(xdotool getwindowname "$WID")
echo "caption: $title"
[[ "$title" == *"*"* ]] || { echo "no asterisk"; exit 1; }

# Its left part was at x 205..225, y 10..23 and is now 40 right and 20 down.
old_before=$(darkest "$work/before.png" $((sx + 205)) $((sy + 10)) 20 14)
old_after=$(darkest "$work/after.png" $((sx + 205)) $((sy + 10)) 20 14)
new_after=$(darkest "$work/after.png" $((sx + 245)) $((sy + 30)) 20 14)
echo "old place before $old_before, after $old_after; new place after $new_after"
[ "$old_before" -lt 100 ] && [ "$old_after" -gt 200 ] && [ "$new_after" -lt 100 ] \
    || { echo "the item did not move by (40, 20)"; exit 1; }

exit_without_saving
