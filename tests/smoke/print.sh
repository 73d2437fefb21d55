#!/bin/bash
# In the real window, through a real print queue: a CUPS scheduler of the test's
# own (its own configuration, spool and port on 127.0.0.1; no system service is
# touched) with a cups-pdf queue. Print from the print dialog, then measure the
# PDF the queue writes: one page, the label at 120 mm from the printable area's
# corner, and the label's pixels equal to those of an Export.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/cups.sh"
if [ "$(id -u)" -ne 0 ]; then
    echo "needs root, to run a scheduler and write the queue's cups-pdf settings"
    exit 77
fi
begin_test "$@"
trap 'exit 1' INT TERM HUP

start_print_queue
dpi=300 # the queue's resolution: that of its driver

# The program runs from a folder of its own, so its config.ini is the test's.
install -D "$1" "$work/bin/sleevo"
/usr/bin/convert -size 500x500 gradient:'#ff2040-#2060ff' "$work/colours.png"
start_program "$work/bin/sleevo"
wait_window '^Sleevo - \[new\]$'
main=$WID
select_image "$work/colours.png"
insert_text "Printed, not exported"

# The pixels the page must hold.
export_to "$work/label.png"

# print_label [MEASURE]: Print, at (351, 70), to the queue the dialog offers
# first; sets pdf to what the queue wrote, then MEASURE (measure_label unless
# given) sets w, h, x, y to the label's extent on the page: by measure_label,
# everything not white on the page's top-left corner, seen at four times the
# printer's resolution (the outline touches the label's square on all sides).
print_label() {
    rm -f "$cups/out/"*.pdf
    click_at 351 70
    wait_window '^Print$'
    xdotool key Return
    WID=$main
    await_pdf
    "${1:-measure_label}"
}
await_pdf() {
    pdf=""
    for _ in $(seq 1 600); do
        pdf=$(find "$cups/out" -name '*.pdf' | head -n 1)
        [ -n "$pdf" ] && [ -z "$(lpstat -o "$queue" 2>/dev/null)" ] && break
        sleep 0.1
    done
    [ -n "$pdf" ] || { echo "the queue wrote nothing"; grep -E '^E' "$cups/log/error_log" || true; exit 1; }
}
measure_label() {
    pdftoppm -r $((4 * dpi)) -x 0 -y 0 -W 6000 -H 6000 -gray -png -singlefile "$pdf" "$work/page"
    read -r w h x y < <(/usr/bin/convert "$work/page.png" -trim -format '%w %h %X %Y\n' info:)
    x=${x#+} y=${y#+}
}
mm() { awk -v p="$1" -v d=$((4 * dpi)) 'BEGIN { printf "%.3f", p * 25.4 / d }'; }
# near MEASURED PRINTER-PIXELS: within one printer pixel either way.
near() { [ "$1" -ge $((4 * $2 - 4)) ] && [ "$1" -le $((4 * $2 + 4)) ]; }

print_label
pages=$(pdfinfo "$pdf" | awk '/^Pages:/ { print $2 }')
# The label's picture, out of the file as stored.
pdfimages -list "$pdf" | tail -n +3 >"$work/images"
pdfimages -png "$pdf" "$work/image"
differing=$(/usr/bin/compare -metric AE "$work/label.png" "$work/image-000.png" null: 2>&1 || true)
echo "pages $pages; label $(mm "$w") x $(mm "$h") mm at $(mm "$x"), $(mm "$y") mm from the printable" \
    "origin; pictures: $(awk '{ printf "%s x %s %s; ", $4, $5, $9 }' "$work/images")" \
    "pixels differing from the export: $differing"

side=$((dpi * 12000 / 2540)) # 120 mm: 1417 printer pixels
[ "$pages" = 1 ] || { echo "not one page"; exit 1; }
near "$w" $side && near "$h" $side || { echo "not 120 mm"; exit 1; }
# This queue's printable area is the whole sheet: its origin is the corner.
near "$x" 0 && near "$y" 0 || { echo "not at the printable origin"; exit 1; }
[ "$(wc -l <"$work/images")" = 1 ] && [ "$(awk '{ print $9 }' "$work/images")" = image ] \
    || { echo "the label is not one lossless picture"; exit 1; }
[ "$differing" = 0 ] || { echo "the printed pixels differ from the export"; exit 1; }
exit_without_saving

# Calibrated, on a "Mini Case" label: the queue's offsets in config.ini move the
# calibration page and the next print by them.
printf '[calibration]\n%s=2.0,1.5\n' "$queue" >>"$work/bin/config.ini"
start_program "$work/bin/sleevo"
wait_window '^Sleevo - \[new\]$'
main=$WID
click_at 650 93 # "Mini Case": 80 mm
side=$((dpi * 8000 / 2540))

# The calibration page, from the dialog's Calibration tab (Options, then the tab).
rm -f "$cups/out/"*.pdf
click_at 351 70
wait_window '^Print$'
xdotool key alt+o
sleep 0.5
xdotool mousemove --window "$WID" 190 133 click 1
sleep 0.5
xdotool key alt+c
await_pdf
xdotool key Escape
WID=$main
measure_label
echo "calibration page: $(mm "$w") x $(mm "$h") mm at $(mm "$x"), $(mm "$y") mm"
near "$x" $((dpi * 200 / 2540)) && near "$y" $((dpi * 150 / 2540)) && near "$w" $side && near "$h" $side \
    || { echo "the calibration page is not the label's outline where the offsets put it"; exit 1; }

print_label
echo "calibrated 2.0, 1.5 mm: label $(mm "$w") x $(mm "$h") mm at $(mm "$x"), $(mm "$y") mm"
near "$x" $((dpi * 200 / 2540)) && near "$y" $((dpi * 150 / 2540)) && near "$w" $side && near "$h" $side \
    || { echo "the offsets did not move the label"; exit 1; }
exit_without_saving

# On a label sheet, both positions, and then on the centre of the paper, as the
# placement kept for the queue in config.ini says, with the offsets above. Each
# label's corner in printer pixels: its centre's, less half of 120 mm (1417 / 2),
# to the nearest pixel; seen at twice the printer's resolution.
lpadmin -p "$queue" -o PageSize=A4
side=$((dpi * 12000 / 2540))
corner() { awk -v mm="$1" -v d=$dpi -v s=$side 'BEGIN { v = mm * d / 25.4 - s / 2; printf "%d", int(v + 0.5) }'; }
near2() { [ "$1" -ge $((2 * $2 - 2)) ] && [ "$1" -le $((2 * $2 + 2)) ]; }
measure_page() {
    pdftoppm -r $((2 * dpi)) -gray -png -singlefile "$pdf" "$work/page"
    read -r w h x y < <(/usr/bin/convert "$work/page.png" -trim -format '%w %h %X %Y\n' info:)
    x=${x#+} y=${y#+}
}
shiftX=$((dpi * 200 / 2540)) shiftY=$((dpi * 150 / 2540))
for placement in "sheet,pixels,1 2,A4 2 disc labels 117 mm (L7676)" "centre,sharp"; do
    printf '[calibration]\n%s=2.0,1.5\n[placement]\n%s=%s\n' "$queue" "$queue" "$placement" >"$work/bin/config.ini"
    start_program "$work/bin/sleevo"
    wait_window '^Sleevo - \[new\]$'
    main=$WID
    select_image "$work/colours.png" # ink across the whole disc
    insert_text "Placed"
    print_label measure_page
    echo "$placement: ink $(mm $((2 * w))) x $(mm $((2 * h))) mm at $(mm $((2 * x))), $(mm $((2 * y))) mm"
    if [ "${placement%%,*}" = sheet ]; then
        # The two labels' centres at 105 mm across, 80.5 and 217.5 mm down.
        top=$(($(corner 80.5) + shiftY)) bottom=$(($(corner 217.5) + shiftY + side))
        near2 "$x" $(($(corner 105) + shiftX)) && near2 "$y" $top && near2 "$w" $side \
            && near2 "$h" $((bottom - top)) || { echo "the labels are not on the sheet's positions"; exit 1; }
    else
        near2 "$x" $(($(corner 105) + shiftX)) && near2 "$y" $(($(corner 148.5) + shiftY)) && near2 "$w" $side \
            && near2 "$h" $side || { echo "the label is not on the centre of the paper"; exit 1; }
    fi
    exit_without_saving
done
