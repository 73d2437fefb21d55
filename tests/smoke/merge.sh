#!/bin/bash
# In the real window, a merge: "Merge data…" in the item list's menu chooses a
# table; the navigator steps to the next row, which the label then shows as its
# export draws it; Print puts the three rows on a two-disc sheet through a real
# print queue (two pages, the third row alone on the second); Export writes
# every row.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
if [ "$(id -u)" -ne 0 ]; then
    echo "needs root, to run a scheduler and write the queue's cups-pdf settings"
    exit 77
fi
begin_test "$@"
trap 'exit 1' INT TERM HUP
start_print_queue
lpadmin -p "$queue" -o PageSize=A4

# The A4 sheet of two disc labels, as the sleevo-export beside the program lists it.
sheet=$("$(dirname "$1")/sleevo-export" --list-sheets \
    | awk -F'\t' '$3 ~ /^A4/ && $4 ~ /^11[0-9.]* mm disc/ && $5 == "2 positions" && !found { print $1; found = 1 }')
[ -n "$sheet" ] || { echo "no A4 sheet of two disc labels"; exit 1; }
install -D "$1" "$work/bin/sleevo"
printf '[placement]\n%s=sheet,sharp,1 2,%s\n' "$queue" "$sheet" >"$work/bin/config.ini"
printf '%s\n' '[textline]' 'count=2' \
    '[textline0]' 'text=For ${Name}' 'left=150' 'top=120' 'fontname=DejaVu Sans' 'fontsize=14' \
    '[textline1]' 'text=Disc ${Disc} of 3' 'left=150' 'top=300' 'fontname=DejaVu Sans' 'fontsize=14' \
    >"$work/guests.lbl"
printf 'Name,Disc\nAnn,1\nBob,2\nCy,3\n' >"$work/guests.csv"

start_program "$work/bin/sleevo" "$work/guests.lbl"
wait_window '^Sleevo - .*guests\.lbl$'
main=$WID; mx=$X; my=$Y; width=$WIDTH

# "Merge data…" in the item list's menu, after Cut, Copy, Duplicate, Delete
# (Paste is off: this display's clipboard is empty) and "Add track list…".
xdotool mousemove --window "$WID" 600 320 click 3
sleep 0.5
xdotool key Down Down Down Down Down Down Return
wait_window '^Open$'
xdotool type --delay 10 "$work/guests.csv"
xdotool key Return
WID=$main
wait_window '^Sleevo - .*guests\.lbl\*$'

# The navigator's next-row button, at the workspace's top right under the strip.
click_at $((width - 188 - 222 + 132)) 102
sleep 0.5
screenshot "$work/screen.png"

# Export: a picture for each row.
mkdir -p "$work/out"
click_at 427 70
wait_window '^Save As$'
xdotool type --delay 10 "$work/out/guests.png"
xdotool key Return
WID=$main
for _ in $(seq 1 300); do [ -f "$work/out/guests-3.png" ] && break; sleep 0.1; done
ls "$work/out"
[ "$(ls "$work/out")" = "$(printf 'guests-1.png\nguests-2.png\nguests-3.png')" ] \
    || { echo "not a picture for each row"; exit 1; }

# The screen shows the second row as its picture holds it.
region() { # FILE X Y: the first text's part of the label, from the label's corner at X, Y
    /usr/bin/convert "$1" -crop "200x30+$(($2 + 140))+$(($3 + 112))" -depth 8 rgb:-
}
cmp -s <(region "$work/out/guests-2.png" 0 0) <(region "$work/screen.png" $((mx + 46)) $((my + 113))) \
    || { echo "the label does not show the second row"; exit 1; }
! cmp -s <(region "$work/out/guests-1.png" 0 0) <(region "$work/out/guests-2.png" 0 0) \
    || { echo "the rows' pictures are alike"; exit 1; }

# Print: the three rows on the sheet's two positions, page after page.
rm -f "$cups/out/"*.pdf
click_at 351 70
wait_window '^Print$'
xdotool key Return
WID=$main
await_pdf
pages=$(pdfinfo "$pdf" | awk '/^Pages:/ { print $2 }')
# Ink in the top and bottom halves of each page: the positions filled.
pdftoppm -r 20 -gray -png "$pdf" "$work/sheet" 2>/dev/null
inked() { # PAGE-PICTURE HALF (0 top, 1 bottom)
    /usr/bin/convert "$1" -crop "100%x50%+0+$(($2 * $(identify -format %h "$1") / 2))" +repage \
        -format '%[fx:mean < 0.999 ? 1 : 0]' info:
}
filled="$(inked "$work/sheet-1.png" 0)$(inked "$work/sheet-1.png" 1) $(inked "$work/sheet-2.png" 0)$(inked "$work/sheet-2.png" 1)"
echo "pages $pages; positions filled (top, bottom) per page: $filled"
[ "$pages" = 2 ] || { echo "not two pages"; exit 1; }
[ "$filled" = "11 10" ] || { echo "the rows do not fill the sheet's positions in order"; exit 1; }

exit_without_saving
