#!/bin/bash
# In the real window: a WebP given on the command line, then an SVG and a HEIC
# chosen with "Select Image", each shows on the disc.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
begin_test "$@"

/usr/bin/convert -size 500x500 xc:'#ff0000' "$work/red.png"
# Truecolour: the encoder misreads a palette PNG.
/usr/bin/convert -size 500x500 xc:'#00c800' "PNG24:$work/green.png"
cwebp -quiet -lossless "$work/red.png" -o "$work/red.webp"
heif-enc -q 95 "$work/green.png" -o "$work/green.heic" >/dev/null
cat > "$work/blue.svg" <<'SVG'
<svg xmlns="http://www.w3.org/2000/svg" width="500" height="500"><rect width="500" height="500" fill="#0000ff"/></svg>
SVG

# on_disc WANT: the colour on the disc, checked against WANT (RRGGBB, or a
# pattern for a lossy picture).
on_disc() {
    sleep 0.3
    screenshot "$work/shot.png"
    local got
    got=$(pixel "$work/shot.png" $((mx + 46 + 200)) $((my + 113 + 100)))
    echo "on the disc $got, want $1"
    [[ $got =~ ^$1$ ]] || { echo "the picture does not show"; exit 1; }
}

start_program "$1" "$work/red.webp"
wait_window '^Sleevo - '
mx=$X; my=$Y
on_disc FF0000

select_image "$work/blue.svg"
on_disc 0000FF

select_image "$work/green.heic"
on_disc '0[0-3][C-D][0-9A-F]0[0-3]'

exit_without_saving
