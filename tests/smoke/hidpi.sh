#!/bin/bash
# At 144 pixels per inch, however the desktop asks for it (the font resolution,
# Xft.dpi, or a scale factor for all screens or per screen), the label is drawn
# pixel for pixel at 144: a
# 680-pixel disc with an 85-pixel hole (83 grey pixels across inside its ring's
# outer pixel) and a solid one-pixel outline, and Export
# writes it at 680 × 680, equal to the screen.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
begin_test "$@"

# At 144 pixels per inch the label surface's top-left corner is at (80, 181) of
# the client area.
sx=80; sy=181; side=680; hole=85

# run_length FILE X Y DX DY: how many pixels from (X, Y) on, stepping by (DX, DY)
# along a row or a column, have the colour of (X, Y).
run_length() {
    local file=$1 x=$2 y=$3 dx=$4 dy=$5 crop
    if [ "$dy" = 0 ]; then crop="${side}x1+$((dx > 0 ? x : x - side + 1))+$y"; else crop="1x${side}+$x+$((dy > 0 ? y : y - side + 1))"; fi
    /usr/bin/convert "$file" -crop "$crop" +repage -depth 8 txt:- | awk -v back=$((dx + dy < 0)) '
        NR > 1 { c[n++] = $3 }
        END {
            first = back ? n - 1 : 0; step = back ? -1 : 1
            for (k = 0; first + k * step >= 0 && first + k * step < n && c[first + k * step] == c[first]; k++) ;
            print k
        }'
}

# outline_is_solid FILE X Y: walks into the label from each side along every row
# and column. Past the workspace grey and any white pixels of the label's region
# that the outline's circle, a pixel smaller, leaves outside it, the walk meets
# black before the middle: a gap, or a faded pixel, would let it through.
outline_is_solid() {
    /usr/bin/convert "$1" -crop "$((side + 2))x$((side + 2))+$(($2 - 1))+$(($3 - 1))" +repage \
        -depth 8 txt:- | awk -v n=$((side + 2)) '
        NR > 1 { split($1, p, /[,:]/); c[p[1], p[2]] = $3 }
        END {
            grey = c[0, 0]; bad = 0
            # The last row and column of the label hold only the region edge.
            for (line = 1; line < n - 2; line++) {
                for (d = 0; d < 4; d++) {
                    for (s = 0; s < n / 2; s++) {
                        x = d == 0 ? s : d == 1 ? n - 1 - s : line
                        y = d == 2 ? s : d == 3 ? n - 1 - s : line
                        if (c[x, y] != grey && c[x, y] != "#FFFFFF") break
                    }
                    if (s == n / 2) {
                        # Only a line that misses the disc sees nothing but grey.
                        for (t = 0; t < n / 2 && c[d < 2 ? (d ? n - 1 - t : t) : line, d < 2 ? line : (d == 3 ? n - 1 - t : t)] == grey; t++) ;
                        if (t == n / 2) continue
                    }
                    if (s == n / 2 || c[x, y] != "#000000") {
                        bad++
                        if (bad < 5) print "no outline from side " d " on line " line - 1 ": " c[x, y]
                    }
                }
            }
            exit bad > 0
        }'
}

check_variant() { # NAME ENV...
    local name=$1
    shift
    echo "== $name"
    env QT_QPA_PLATFORM=xcb "$@" "$program" &
    PROGRAM_PID=$!
    wait_window '^Sleevo - \[new\]$'
    local main=$WID mx=$X my=$Y
    screenshot "$work/screen.png"

    local lx=$((mx + sx)) ly=$((my + sy)) cy=$((my + sy + side / 2))
    local grey edges across down
    grey=$(pixel "$work/screen.png" $((lx - 1)) "$cy")
    # Along the middle row: workspace, outline, white ... white, outline, one white
    # pixel (the outline's box ends one short of the surface), workspace.
    edges="$(pixel "$work/screen.png" "$lx" "$cy") $(pixel "$work/screen.png" $((lx + side - 2)) "$cy")"
    edges="$edges $(pixel "$work/screen.png" $((lx + side - 1)) "$cy") $(pixel "$work/screen.png" $((lx + side)) "$cy")"
    across=$(run_length "$work/screen.png" $((lx + side / 2)) "$cy" 1 0)
    across=$((across + $(run_length "$work/screen.png" $((lx + side / 2)) "$cy" -1 0) - 1))
    down=$(run_length "$work/screen.png" $((lx + side / 2)) "$cy" 0 1)
    down=$((down + $(run_length "$work/screen.png" $((lx + side / 2)) "$cy" 0 -1) - 1))
    echo "workspace $grey, label edges $edges, hole $across × $down"
    [ "$edges" = "000000 000000 FFFFFF $grey" ] || { echo "the label is not $side pixels wide"; exit 1; }
    [ "$across" = $((hole - 2)) ] && [ "$down" = $((hole - 2)) ] || { echo "the hole is not inside its $hole-pixel ring"; exit 1; }
    outline_is_solid "$work/screen.png" "$lx" "$ly" || { echo "the outline is not solid"; exit 1; }

    # Export through its access key.
    export_by_key "$work/label.png"
    local size
    size=$(/usr/bin/identify -format '%wx%h' "$work/label.png")
    echo "exported $size"
    [ "$size" = "${side}x${side}" ] || { echo "the export is not ${side}×${side}"; exit 1; }
    # The whole label as on screen, where the screen's workspace grey is white.
    cmp -s <(/usr/bin/convert "$work/label.png" -depth 8 rgb:-) \
        <(/usr/bin/convert "$work/screen.png" -crop "${side}x${side}+$lx+$ly" +repage \
            -fill white -opaque "#$grey" -depth 8 rgb:-) \
        || { echo "the export differs from the screen"; exit 1; }

    xdotool windowfocus --sync "$main"
    xdotool key alt+x
    wait_exit 10
}

program=$1
check_variant "font resolution" QT_FONT_DPI=144
check_variant "scale factor" QT_FONT_DPI=96 QT_SCALE_FACTOR=1.5
check_variant "screen scale factors" QT_FONT_DPI=96 QT_SCREEN_SCALE_FACTORS=1.5
echo 'Xft.dpi: 144' | xrdb -nocpp -merge
check_variant "Xft.dpi" QT_FONT_DPI=
