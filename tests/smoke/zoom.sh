#!/bin/bash
# In the real window at 96 and 144 pixels per inch: the label opens at 100 %;
# Ctrl+plus zooms the view to 125 % about the workspace's centre (the hole grows
# to its size at 125 %) and Ctrl+1 puts the label back, pixel for pixel where it
# was; at 400 % a drag moves the item by a quarter of the cursor's travel.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
begin_test "$@"

# grey_run FILE X Y DX DY: how many pixels from (X, Y) on, stepping by (DX, DY),
# have the colour of (X, Y).
grey_run() {
    /usr/bin/convert "$1" -crop "1280x1+0+$3" +repage -depth 8 txt:- | awk -v x="$2" '
        NR > 1 { split($1, p, /[,:]/); c[p[1]] = $3 }
        END { n = 1; for (i = x + 1; c[i] == c[x]; i++) n++; for (i = x - 1; c[i] == c[x]; i--) n++; print n }'
}

# label_span FILE Y LEFT WIDTH: the first and last pixel of a row of the workspace
# (inside its bevel) that is not its grey (the label's outline and its last
# white pixel).
label_span() {
    /usr/bin/convert "$1" -crop "${4}x1+$3+$2" +repage -depth 8 txt:- | awk -v left="$3" '
        NR > 1 { split($1, p, /[,:]/); c[p[1]] = $3; n = p[1] }
        END { grey = c[0]; first = -1; for (i = 0; i <= n; i++) if (c[i] != grey) { if (first < 0) first = i; last = i }
              print left + first, left + last }'
}

# The hole's grey pixels across at a zoom: its box's edges each rounded, less
# the ring's outer pixels (one a design pixel).
hole_across() { # SIDE HOLE ZOOM
    awk -v s="$1" -v h="$2" -v z="$3" 'function f(v) { return int(v * z + 0.5) }
        BEGIN { x = int((s - h) / 2); k = f(1) < 1 ? 1 : f(1); print f(x + h) - f(x) - 2 * k }'
}

check_at() { # PPI SIDE HOLE SURFACE_X SURFACE_Y WORKSPACE_WIDTH ITEM_LEFT ITEM_TOP
    local ppi=$1 side=$2 hole=$3 sx=$4 sy=$5 ww=$6 left=$7 top=$8
    echo "== $ppi pixels per inch"
    local label="$work/zoom$ppi.lbl"
    printf '[textline]\ncount=1\n[textline0]\ntext=Drag me at 400\nleft=%d\ntop=%d\n' "$left" "$top" > "$label"
    QT_QPA_PLATFORM=xcb QT_FONT_DPI=$ppi "$program" "$label" &
    PROGRAM_PID=$!
    wait_window "^Sleevo - $label\$"
    local main=$WID mx=$X my=$Y
    local cx=$((mx + sx + side / 2)) cy=$((my + sy + side / 2))

    # At 100 %: the label at its place and size, the hole its size.
    screenshot "$work/start.png"
    local span across
    span=$(label_span "$work/start.png" "$cy" $((mx + 2)) $((ww - 4)))
    across=$(grey_run "$work/start.png" "$cx" "$cy")
    echo "at 100 %: label from $span, hole $across across"
    [ "$span" = "$((mx + sx)) $((mx + sx + side - 1))" ] || { echo "the label is not $side wide at its place"; exit 1; }
    [ "$across" = "$(hole_across "$side" "$hole" 1)" ] || { echo "the hole is not its size"; exit 1; }

    # Ctrl+plus: 125 %, about the centre, so the hole stays under it.
    xdotool windowfocus --sync "$main"
    xdotool key ctrl+plus
    sleep 0.5
    screenshot "$work/in.png"
    across=$(grey_run "$work/in.png" "$cx" "$cy")
    echo "at 125 %: hole $across across"
    [ "$across" = "$(hole_across "$side" "$hole" 1.25)" ] || { echo "the hole is not its size at 125 %"; exit 1; }

    # Ctrl+1: back, pixel for pixel.
    xdotool key ctrl+1
    sleep 0.5
    screenshot "$work/back.png"
    cmp -s <(/usr/bin/convert "$work/start.png" -crop "${ww}x${side}+$mx+$((my + sy))" +repage -depth 8 rgb:-) \
        <(/usr/bin/convert "$work/back.png" -crop "${ww}x${side}+$mx+$((my + sy))" +repage -depth 8 rgb:-) \
        || { echo "Ctrl+1 does not show the label as it opened"; exit 1; }

    # 400 % (Ctrl+= is Ctrl+plus unshifted), then a drag of (80, 40) screen pixels.
    for _ in 1 2 3 4 5; do xdotool key ctrl+equal; sleep 0.2; done
    sleep 0.3
    # The design point at the workspace's centre (the label's, to a pixel) stays
    # there: the item's corner is four times its distance from it away.
    local px=$((cx + (left - side / 2) * 4 + 12)) py=$((cy + (top - side / 2) * 4 + 12))
    xdotool mousemove "$px" "$py" mousedown 1
    for _ in 1 2 3 4; do
        xdotool mousemove_relative -- 20 10
        sleep 0.05
    done
    xdotool mouseup 1
    sleep 0.3
    # Save (Alt+S) writes the label where it came from.
    xdotool key alt+s
    wait_window "^Sleevo - $label\$"
    local saved
    saved=$(awk '/^\[textline0\]/ { s = 1; next } /^\[/ { s = 0 } s && /^(left|top)=/' "$label" | tr '\n' ' ')
    echo "saved: $saved"
    [ "$saved" = "left=$((left + 20)) top=$((top + 10)) " ] || { echo "the item did not move by a quarter of (80, 40)"; exit 1; }

    xdotool key alt+x
    wait_exit 10
}

program=$1
check_at 96 453 56 46 113 546 180 200
check_at 144 680 85 80 181 840 270 300
