#!/bin/bash
# In the real window at 96 and 144 pixels per inch: a title inserted at the top of
# a disc and set "Along the top" from the item list's menu bends round the rim:
# its ends stand lower than its middle, where the straight title left the disc
# white, and Export writes what the screen shows.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
begin_test "$@"

title="Along the top of the disc, following its rim"

# check_ppi PPI INSERT-X INSERT-Y SURFACE-X SURFACE-Y SIDE
check_ppi() {
    local ppi=$1 ix=$2 iy=$3 sx=$4 sy=$5 side=$6
    echo "== $ppi pixels per inch"
    QT_QPA_PLATFORM=xcb QT_FONT_DPI=$ppi "$program" &
    PROGRAM_PID=$!
    wait_window '^Sleevo - \[new\]$'
    local main=$WID lx=$((X + sx)) ly=$((Y + sy))
    answer_dialog "$ix" "$iy" Text "$title"
    screenshot "$work/straight.png"

    # Insert leaves the list focused with the new entry checked: its menu from
    # the keyboard, then Cut, Copy, Duplicate, Delete (Paste is off: this
    # display's clipboard is empty), "Add track list…", "Merge data…",
    # "Straight", "Along the top".
    xdotool windowfocus --sync "$main"
    xdotool key Menu
    sleep 0.5
    xdotool key Down Down Down Down Down Down Down Down Return
    sleep 0.5
    screenshot "$work/curved.png"

    # Probes 25° either side of straight up and one at the top, on the circle
    # through the title's letters (its top 10 pixels down, its x-height a little
    # below the middle of its line), clear of the disc's outline.
    local probes
    probes=$(awk -v s="$side" -v p="$ppi" 'BEGIN {
        c = s / 2; r = c - 10 - 7.5 * p / 96; w = int(12 * p / 96); h = int(5 * p / 96)
        for (d = -25; d <= 25; d += 25) {
            a = d * 3.14159265 / 180
            printf "%d %d %d %d\n", c + r * sin(a) - w, c - r * cos(a) - h, 2 * w, 2 * h
        }
    }')
    local bent=1 line="" x y w h straight curved
    while read -r x y w h; do
        straight=$(darkest "$work/straight.png" $((lx + x)) $((ly + y)) "$w" "$h")
        curved=$(darkest "$work/curved.png" $((lx + x)) $((ly + y)) "$w" "$h")
        echo "probe at ($x, $y): straight $straight, along the top $curved"
        [ "$curved" -lt 100 ] || bent=0
        line="$line $straight"
    done <<< "$probes"
    [ "$bent" = 1 ] || { echo "the title does not follow the rim"; exit 1; }
    set -- $line
    [ "$1" -gt 200 ] && [ "$3" -gt 200 ] || { echo "the straight title already reached the probes"; exit 1; }
    [ -n "${SLEEVO_SHOT:-}" ] && cp "$work/curved.png" "${SLEEVO_SHOT%.png}-$ppi.png"

    # Export through its access key: the label as on screen, the workspace round
    # it and in the hole white (filled from the corners and the centre, so a
    # letter's pixel of the workspace's grey stays as it is).
    local e=$((side - 1)) c=$((side / 2))
    export_by_key "$work/label.png"
    cmp -s <(/usr/bin/convert "$work/label.png" -depth 8 rgb:-) \
        <(/usr/bin/convert "$work/curved.png" -crop "${side}x${side}+$lx+$ly" +repage -fill white \
            -draw "color 0,0 floodfill" -draw "color $e,0 floodfill" -draw "color 0,$e floodfill" \
            -draw "color $e,$e floodfill" -draw "color $c,$c floodfill" -depth 8 rgb:-) \
        || { echo "the export differs from the screen"; exit 1; }
    echo "the export equals the screen"

    # Exit through its access key, not saving.
    xdotool windowfocus --sync "$main"
    xdotool key alt+x
    wait_window '^Question$'
    xdotool key alt+n
    wait_exit 10
}

program=$1
check_ppi 96 585 380 46 113 453
check_ppi 144 900 581 80 181 680
