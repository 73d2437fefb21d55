#!/bin/bash
# In the real window at 96 and 144 pixels per inch: a line of text put on the
# clipboard by another X client is pasted with Ctrl+V as an item; the arrow keys
# nudge it by a pixel, Shift+arrow by ten; Ctrl+D duplicates it ten pixels right
# and down; Ctrl+Z takes the copy away, then the whole run of nudges at once;
# Ctrl+C gives its text back to other clients.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
begin_test "$@"
command -v xclip >/dev/null || { echo "xclip is not installed"; exit 77; }

# ink_box FILE X Y W H: "left top right bottom" of the dark pixels in a region,
# relative to it; "none" when it has none.
ink_box() {
    /usr/bin/convert "$1" -crop "${4}x${5}+${2}+${3}" +repage -colorspace gray -depth 8 txt:- | awk '
        NR > 1 {
            split($1, p, /[,:]/); v = $2; gsub(/[()]/, "", v); split(v, c, ",")
            if (c[1] < 100) {
                if (!n || p[1] < l) l = p[1]; if (!n || p[1] > r) r = p[1]
                if (!n || p[2] < t) t = p[2]; if (!n || p[2] > b) b = p[2]
                n++
            }
        }
        END { if (n) print l, t, r, b; else print "none" }'
}

check_ppi() { # PPI SURFACE-X SURFACE-Y SIDE
    local ppi=$1 sx=$2 sy=$3 side=$4
    echo "== $ppi pixels per inch"
    QT_QPA_PLATFORM=xcb QT_FONT_DPI=$ppi "$program" &
    PROGRAM_PID=$!
    wait_window '^Sleevo - \[new\]$'
    local main=$WID
    # A middle band of the disc's upper part, clear of its outline.
    local rx=$((X + sx + side / 3)) ry=$((Y + sy + side * 6 / 100)) rw=$((side / 3)) rh=$((side / 4))
    keys() {
        xdotool windowfocus --sync "$main"
        xdotool key --delay 30 "$@"
        sleep 0.4
    }
    box_now() {
        screenshot "$work/$1.png"
        ink_box "$work/$1.png" "$rx" "$ry" "$rw" "$rh"
    }

    printf 'Nudge me\n' | xclip -selection clipboard
    keys ctrl+v
    WID=$main
    wait_window '^Sleevo - \[new\*\]$'
    # Pasted as Insert puts it, at the top, and framed: down into the band.
    keys shift+Down shift+Down shift+Down shift+Down
    local a b c d e
    a=$(box_now a)
    keys Right Right Right Right Right Down Down
    b=$(box_now b)
    keys shift+Left
    c=$(box_now c)
    keys ctrl+d
    d=$(box_now d)
    keys ctrl+z
    e=$(box_now e)
    keys ctrl+z
    local undone title
    undone=$(box_now undone)
    title=$(xdotool getwindowname "$main")
    echo "ink after Shift+Down: $a; nudged: $b; Shift+Left: $c; Ctrl+D: $d; Ctrl+Z: $e; Ctrl+Z: $undone ($title)"

    # While framed, the ink is the item's nodes round its box; after Ctrl+Z the
    # nodes are hidden and the ink is the original's text alone, inside them.
    read -r al at ar ab <<<"$a"
    read -r cl ct cr cb <<<"$c"
    read -r el et er eb <<<"$e"
    [ "$b" = "$((al + 5)) $((at + 2)) $((ar + 5)) $((ab + 2))" ] || { echo "the arrows did not nudge by a pixel"; exit 1; }
    [ "$c" = "$((al - 5)) $((at + 2)) $((ar - 5)) $((ab + 2))" ] || { echo "Shift+Left did not nudge by ten"; exit 1; }
    [ "$el" -gt "$cl" ] && [ "$et" -gt "$ct" ] && [ "$er" -lt "$cr" ] && [ "$eb" -lt "$cb" ] \
        || { echo "Ctrl+Z did not take the copy away"; exit 1; }
    min() { echo $(($1 < $2 ? $1 : $2)); }
    max() { echo $(($1 > $2 ? $1 : $2)); }
    [ "$d" = "$(min "$el" $((cl + 10))) $(min "$et" $((ct + 10))) $(max "$er" $((cr + 10))) $(max "$eb" $((cb + 10)))" ] \
        || { echo "Ctrl+D did not copy ten right and down, framed"; exit 1; }
    [ "$undone" = none ] && [ "$title" = 'Sleevo - [new*]' ] || { echo "Ctrl+Z did not undo the nudges at once"; exit 1; }

    keys ctrl+c
    local copied
    copied=$(xclip -o -selection clipboard)
    echo "copied out: $copied"
    [ "$copied" = "Nudge me" ] || { echo "Ctrl+C did not give the text to other programs"; exit 1; }

    keys alt+x
    wait_window '^Question$'
    xdotool key alt+n
    wait_exit 10
}

program=$1
check_ppi 96 46 113 453
check_ppi 144 80 181 680
