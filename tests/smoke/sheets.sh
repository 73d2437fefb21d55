#!/bin/bash
# In the real window, through the test's own print queue: in the print dialog's
# Placement tab, a part code typed into the search field finds the sheet in the
# label-template library (or the built-in one), a click on position 2 of the
# sheet's drawing checks it beside position 1, and the print puts a label on
# both positions of the A4 sheet. The placement is kept in config.ini.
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

install -D "$1" "$work/bin/sleevo"
export XDG_CONFIG_HOME=$work/config # no stocks of the user's own
/usr/bin/convert -size 500x500 gradient:'#ff2040-#2060ff' "$work/colours.png"
start_program "$work/bin/sleevo"
wait_window '^Sleevo - \[new\]$'
main=$WID
select_image "$work/colours.png" # ink across the whole disc
insert_text "On a sheet"

# Print, Options, the Placement tab; the search field, then the drawing (the
# dialog's own pixels at 96 pixels per inch).
PLACEMENT_TAB_X=280 PLACEMENT_TAB_Y=133
SEARCH_X=181 SEARCH_Y=272
POSITION2_X=390 POSITION2_Y=379
rm -f "$cups/out/"*.pdf
click_at 351 70
wait_window '^Print$'
dialog=$WID
xdotool key alt+o
sleep 0.5
click_at "$PLACEMENT_TAB_X" "$PLACEMENT_TAB_Y"
sleep 0.5
click_at "$SEARCH_X" "$SEARCH_Y"
xdotool type --delay 20 l7676
sleep 0.5
screenshot "$work/tab.png"
# Position 2 of the two, below position 1 in the drawing, beside its number.
click_at "$POSITION2_X" "$POSITION2_Y"
sleep 0.5
screenshot "$work/checked.png"
# The drawing's position 2 is filled now (the highlight, not white).
before=$(pixel "$work/tab.png" $((X + POSITION2_X + 12)) $((Y + POSITION2_Y)))
after=$(pixel "$work/checked.png" $((X + POSITION2_X + 12)) $((Y + POSITION2_Y)))
echo "position 2 in the drawing: $before before the click, $after after"
[ "${before,,}" = ffffff ] && [ "${after,,}" != ffffff ] \
    || { echo "the drawing does not fill the position clicked"; exit 1; }
xdotool key Return
WID=$main

await_pdf

# The ink of the two labels, at twice the printer's resolution: 120 mm wide,
# centred 105 mm across, from 80.5 - 60 mm to 217.5 + 60 mm down (L7676).
pdftoppm -r $((2 * dpi)) -gray -png -singlefile "$pdf" "$work/page"
read -r w h x y < <(/usr/bin/convert "$work/page.png" -trim -format '%w %h %X %Y\n' info:)
x=${x#+} y=${y#+}
mm() { awk -v p="$1" -v d=$((2 * dpi)) 'BEGIN { printf "%.1f", p * 25.4 / d }'; }
echo "ink $(mm "$w") x $(mm "$h") mm at $(mm "$x"), $(mm "$y") mm"
within() { awk -v a="$(mm "$1")" -v b="$2" 'BEGIN { exit !(a - b < 0.5 && b - a < 0.5) }'; }
within "$x" 45 && within "$w" 120 && within "$y" 20.5 && within "$h" 257 \
    || { echo "the labels are not on both positions of the sheet"; exit 1; }
exit_without_saving
grep -q "^$queue=sheet,pixels,1 2,Avery L7676" "$work/bin/config.ini" \
    || { echo "the placement was not kept"; cat "$work/bin/config.ini"; exit 1; }
