#!/bin/bash
# In the real window: Insert, drag, Ctrl+Z twice leaves an empty label, Ctrl+Y
# brings the item back where it was inserted, and Ctrl+Shift+Z redoes the drag.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
begin_test "$@"

start_program "$1"
wait_window '^Sleevo - \[new\]$'
main=$WID
insert_text "Undo me"
drag_inserted_item

# ink_at STEP X Y: the darkest grey where the item's left part would be.
ink_at() {
    screenshot "$work/$1.png"
    darkest "$work/$1.png" $((sx + $2)) $((sy + $3)) 20 14
}
keys() {
    xdotool windowfocus --sync "$main"
    xdotool key "$1"
    sleep 0.3
}

dragged=$(ink_at dragged 245 30)
keys ctrl+z
undone_drag_old=$(ink_at undo1 205 10)
undone_drag_new=$(ink_at undo1 245 30)
keys ctrl+z
empty_old=$(ink_at undo2 205 10)
title_empty=$(xdotool getwindowname "$main")
keys ctrl+y
redone_insert=$(ink_at redo1 205 10)
keys ctrl+shift+z
redone_drag=$(ink_at redo2 245 30)
echo "dragged $dragged; undo: at the start $undone_drag_old, dragged place $undone_drag_new;" \
     "undo again $empty_old ($title_empty); redo $redone_insert; redo the drag $redone_drag"
[ "$dragged" -lt 100 ] && [ "$undone_drag_old" -lt 100 ] && [ "$undone_drag_new" -gt 200 ] \
    || { echo "Ctrl+Z did not undo the drag"; exit 1; }
[ "$empty_old" -gt 200 ] && [ "$title_empty" = "Sleevo - [new]" ] \
    || { echo "Ctrl+Z did not undo the insert"; exit 1; }
[ "$redone_insert" -lt 100 ] || { echo "Ctrl+Y did not redo the insert"; exit 1; }
[ "$redone_drag" -lt 100 ] || { echo "Ctrl+Shift+Z did not redo the drag"; exit 1; }

exit_without_saving
