#!/bin/bash
# In the real window: "Back Card" chosen from the Covers button, a CUE sheet
# dropped on it, Save as, opened again, exported. The window shows the card's
# two folds as guides, the tracks in the middle panel and the album on the
# spines; the export is the card at its size, with the tracks and no guides.
#   covers.sh SLEEVO DRAGSOURCE
set -euo pipefail
. "$(dirname "$0")/lib.sh"
begin_test "$@"
dragsource=$2

album_cue "$work/album.cue"

# card NAME: a screenshot NAME.png, then along a band across the middle of the
# workspace the card's width on the screen and, in millimetres from its left
# edge, each fold guide: "528 6.5 144.5". Sets left, top and bottom to the
# card's edges in the window.
card() {
    screenshot "$work/$1.png"
    local columns rows
    columns=$(/usr/bin/convert "$work/$1.png" -crop "545x200+$X+$((Y + 240))" +repage \
        -scale '545x1!' -depth 8 txt:- | awk -F'[(),:]' 'NR > 1 { print $1, $4, $5, $6 }')
    left=$(echo "$columns" | awk '!($2 == $3 && $3 == $4 && $2 > 150 && $2 < 170) { print $1; exit }')
    # Down the card's middle, below the command strip.
    rows=$(/usr/bin/convert "$work/$1.png" -crop "1x480+$((X + left + 260))+$((Y + 100))" +repage \
        -depth 8 txt:- | awk -F'[(),:]' 'NR > 1 && !($4 == $5 && $5 == $6 && $4 > 150 && $4 < 170) { print $2 + 100 }')
    top=$(echo "$rows" | head -n 1)
    bottom=$(echo "$rows" | tail -n 1)
    echo "$columns" | awk '
        !($2 == $3 && $3 == $4 && $2 > 150 && $2 < 170) { if (left == "") left = $1; right = $1 }
        $4 - $2 > 60 && $1 != last + 1 { guides[n++] = $1 }
        $4 - $2 > 60 { last = $1 }
        END {
            width = right - left + 1; printf "%d", width
            for (i = 0; i < n; i++) printf " %.1f", (guides[i] - left) * 151 / width
            print ""
        }'
}

# check_folds LINE: two guides, within half a millimetre of 6.5 and 144.5 mm.
check_folds() {
    echo "$1" | awk '{ ok = NF == 3 && $2 > 6 && $2 < 7 && $3 > 144 && $3 < 145; exit !ok }' \
        || { echo "the fold guides are not where the card folds: $1"; exit 1; }
}

# inks NAME: the darkest grey in the middle panel and in the left spine, inside
# the card's outline.
inks() {
    local height=$((bottom - top - 5))
    echo "$(darkest "$work/$1.png" $((X + left + 40)) $((Y + top + 3)) 400 $height)" \
         "$(darkest "$work/$1.png" $((X + left + 3)) $((Y + top + 3)) 16 $height)"
}

start_program "$1"
wait_window '^Sleevo - \[new\]$'
main=$WID

# The Covers button in the Type group's title row; its first entry.
click_at 680 63
sleep 0.5
xdotool key Down Return
wait_window '^Sleevo - \[new\*\]$'
card chosen >"$work/chosen.txt"
chosen=$(cat "$work/chosen.txt")
read -r middle spine < <(inks chosen)
echo "Back Card chosen: $chosen; rows $top to $bottom; darkest in the middle panel $middle, on the left spine $spine"
check_folds "$chosen"
[ "$middle" -gt 200 ] && [ "$spine" -gt 200 ] || { echo "the new card is not empty"; exit 1; }

drop_on_label "$work/album.cue"
kill "$source_pid"
for _ in $(seq 1 30); do
    card dropped >/dev/null
    read -r middle spine < <(inks dropped)
    [ "$middle" -lt 100 ] && [ "$spine" -lt 100 ] && break
    sleep 0.2
done
echo "after the drop: darkest in the middle panel $middle, on the left spine $spine"
[ "$middle" -lt 100 ] || { echo "the tracks are not in the middle panel"; exit 1; }
[ "$spine" -lt 100 ] || { echo "the album is not on the spine"; exit 1; }

# Save as, at (275, 70) in the command strip.
click_at 275 70
wait_window '^Save As$'
xdotool type --delay 10 "$work/card.lbl"
xdotool key Return
WID=$main
wait_window "^Sleevo - $work/card.lbl\$"
grep -qx 'type=4' "$work/card.lbl" || { echo "the file does not say Back Card"; exit 1; }
click_at 503 70
wait_exit 10

# Opened again: the same card, folds and tracks.
start_program "$1" "$work/card.lbl"
wait_window "^Sleevo - $work/card.lbl\$"
sleep 0.3
card reopened >"$work/reopened.txt"
reopened=$(cat "$work/reopened.txt")
read -r middle spine < <(inks reopened)
echo "reopened: $reopened; darkest in the middle panel $middle, on the left spine $spine"
check_folds "$reopened"
[ "$middle" -lt 100 ] && [ "$spine" -lt 100 ] || { echo "the tracks did not come back"; exit 1; }

# Exported: 151 x 118 mm at 96 pixels per inch (whole pixels, as every type), the tracks on it, and at the
# folds (24.6 and 546.1 pixels in) only what the card holds, no guide's colour.
export_by_key "$work/card.png"
size=$(/usr/bin/identify -format '%wx%h' "$work/card.png")
ink=$(darkest "$work/card.png" 40 0 490 445)
guides=$(/usr/bin/convert "$work/card.png" \( -clone 0 -crop 3x445+23+0 \) \( -clone 0 -crop 3x445+545+0 \) \
    -delete 0 -append +repage -depth 8 txt:- | awk -F'[(),:]' 'NR > 1 && $6 - $4 > 60' | wc -l)
echo "exported: $size, darkest $ink, pixels of a guide's colour at the folds $guides"
[ "$size" = 570x445 ] || { echo "the export is not the card's size"; exit 1; }
[ "$ink" -lt 100 ] || { echo "the export has no tracks"; exit 1; }
[ "$guides" = 0 ] || { echo "the fold guides are in the export"; exit 1; }
click_at 503 70
wait_exit 10
