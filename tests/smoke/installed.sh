#!/bin/bash
# The installed program in a real window: a label named on its command line opens
# with its caption and items, a picture starts a new label with that background, a
# name that does not exist is reported and the window starts empty; the window
# carries the program's icon.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
begin_test "$@"

DESTDIR=$work/root cmake --install "$1" --prefix /usr >/dev/null
program=$work/root/usr/bin/sleevo
export HOME=$work/home
mkdir -p "$HOME"

# A label with two items near the top of the disc.
cat > "$work/two.lbl" <<'LABEL'
[textline]
count=2
[textline0]
text=First line
left=190
top=20
[textline1]
text=Second line
left=190
top=40
LABEL

start_with() { QT_QPA_PLATFORM=xcb QT_FONT_DPI=96 "$program" "$@" & PROGRAM_PID=$!; }

start_with "$work/two.lbl"
wait_window "^Sleevo - $work/two.lbl\$"
# Read whole first: grep -q would close the pipe early and fail the pipeline.
icon=$(xprop -id "$WID" _NET_WM_ICON)
[[ "$icon" == *"Icon ("* ]] || { echo "the window has no icon"; exit 1; }
screenshot "$work/label.png"
items=$(darkest "$work/label.png" $((X + 46 + 190)) $((Y + 113 + 20)) 60 35)
echo "items region: darkest $items"
[ "$items" -lt 100 ] || { echo "the items are not shown"; exit 1; }
click_at 503 70
wait_exit 10

/usr/bin/convert -size 100x80 xc:'#ff0000' "$work/cover.png"
start_with "$work/cover.png"
wait_window '^Sleevo - \[new\*\]$'
screenshot "$work/picture.png"
# Centred at the top: the box (176, 0, 100, 80) on the 453-pixel surface.
colour=$(pixel "$work/picture.png" $((X + 46 + 226)) $((Y + 113 + 40)))
echo "picture centre: $colour"
[ "$colour" = FF0000 ] || { echo "the picture is not shown"; exit 1; }
exit_without_saving

start_with "$work/gone.lbl"
wait_window '^Sleevo$'
xdotool key Return
wait_window '^Sleevo - \[new\]$'
click_at 503 70
wait_exit 10
echo "command-line files open in the installed program"
