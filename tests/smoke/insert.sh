#!/bin/bash
# In the real window: Insert, typing a text and OK shows the item on the disc, its
# entry checked and current in the list, and the caption "Sleevo - [new*]".
set -euo pipefail
. "$(dirname "$0")/lib.sh"
begin_test "$@"

start_program "$1"
wait_window '^Sleevo - \[new\]$'
mx=$X; my=$Y
screenshot "$work/before.png"

insert_text "Hello Sleevo"
wait_window '^Sleevo - \[new\*\]$'
screenshot "$work/after.png"

# The item: centred at the top of the disc (surface at (46, 113), first item at 10).
dark=$(darkest "$work/after.png" $((mx + 46 + 186)) $((my + 113 + 10)) 81 15)
echo "darkest pixel of the item: $dark"
[ "$dark" -lt 100 ] || { echo "no item on the disc"; exit 1; }

# The list's first entry is current (highlighted) where it was blank before.
row_before=$(pixel "$work/before.png" $((mx + 562 + 120)) $((my + 307 + 8)))
row_after=$(pixel "$work/after.png" $((mx + 562 + 120)) $((my + 307 + 8)))
echo "list row before $row_before, after $row_after"
[ "$row_before" != "$row_after" ] || { echo "the entry is not current"; exit 1; }
[ -n "${SLEEVO_SHOT:-}" ] && cp "$work/after.png" "$SLEEVO_SHOT"

exit_without_saving
