#!/bin/bash
# In the real window: Export to a .png shows the label as the screen shows it, with
# white corners and a white hole.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
begin_test "$@"

/usr/bin/convert -size 500x500 xc:'#3366cc' "$work/blue.png"
start_program "$1"
wait_window '^Sleevo - \[new\]$'
main=$WID; mx=$X; my=$Y
select_image "$work/blue.png"
insert_text "Exported title"
screenshot "$work/screen.png"

export_to "$work/label.png"

size=$(/usr/bin/identify -format '%wx%h' "$work/label.png")
corner=$(pixel "$work/label.png" 2 2)
hole=$(pixel "$work/label.png" 226 226)
echo "exported $size, corner $corner, hole $hole"
[ "$size" = "453x453" ] && [ "$corner" = "FFFFFF" ] && [ "$hole" = "FFFFFF" ] \
    || { echo "the export is not the white-cornered label"; exit 1; }
# Inside the disc, outside the hole: the very pixels of the screen, the title included.
same_as_screen() { # X Y W H of the label
    cmp -s <(/usr/bin/convert "$work/label.png" -crop "$3x$4+$1+$2" -depth 8 rgb:-) \
        <(/usr/bin/convert "$work/screen.png" -crop "$3x$4+$((mx + 46 + $1))+$((my + 113 + $2))" -depth 8 rgb:-)
}
same_as_screen 190 10 70 14 && same_as_screen 126 40 200 100 || { echo "the export differs from the screen"; exit 1; }

exit_without_saving
