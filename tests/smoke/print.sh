#!/bin/bash
# In the real window, through a real print queue: a CUPS scheduler of the test's
# own (its own configuration, spool and port on 127.0.0.1; no system service is
# touched) with a cups-pdf queue. Print from the print dialog, then measure the
# PDF the queue writes: one page, the label at 120 mm from the printable area's
# corner, and the label's pixels equal to those of an Export.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
if [ "$(id -u)" -ne 0 ]; then
    echo "needs root, to run a scheduler and write the queue's cups-pdf settings"
    exit 77
fi
begin_test "$@"
trap 'exit 1' INT TERM HUP

# The filters run as the scheduler's unprivileged user: it must reach the folders.
chmod 755 "$work"
cups=$work/cups
mkdir -p "$cups"/{conf,spool,cache,state,log,out,pdfspool}
install -d -m 1777 "$cups/tmp"
queue=sleevo-smoke-$$
CUPSD_PID=""
# cups-pdf reads its settings for the queue of device cups-pdf:/NAME only from
# its compiled-in folder; this file lives as long as the test.
pdfconf=/etc/cups/cups-pdf-$queue.conf
AT_EXIT='[ -n "$CUPSD_PID" ] && kill "$CUPSD_PID" 2>/dev/null; rm -f "$pdfconf"'

cat >"$cups/conf/cups-files.conf" <<EOF
ServerRoot $cups/conf
RequestRoot $cups/spool
CacheDir $cups/cache
StateDir $cups/state
TempDir $cups/tmp
ErrorLog $cups/log/error_log
AccessLog $cups/log/access_log
PageLog $cups/log/page_log
Printcap $cups/printcap
Sandboxing Relaxed
FileDevice No
EOF
cat >"$pdfconf" <<EOF
Out $cups/out
AnonDirName $cups/out
Spool $cups/pdfspool
Log $cups/log
EOF

# A free port: a scheduler that cannot listen ends at once, so try another.
for _ in 1 2 3 4 5; do
    port=$((20000 + RANDOM % 20000))
    cat >"$cups/conf/cupsd.conf" <<EOF
LogLevel info
Listen 127.0.0.1:$port
Browsing No
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
    /usr/sbin/cupsd -f -c "$cups/conf/cupsd.conf" -s "$cups/conf/cups-files.conf" &
    CUPSD_PID=$!
    export CUPS_SERVER=127.0.0.1:$port
    for _ in $(seq 1 50); do
        lpstat -r >/dev/null 2>&1 && break
        kill -0 "$CUPSD_PID" 2>/dev/null || break
        sleep 0.2
    done
    lpstat -r >/dev/null 2>&1 && break
    kill "$CUPSD_PID" 2>/dev/null || true
    CUPSD_PID=""
done
[ -n "$CUPSD_PID" ] || { echo "no scheduler"; exit 1; }
lpadmin -p "$queue" -E -v "cups-pdf:/$queue" -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd 2>/dev/null
lpadmin -d "$queue"
dpi=300 # the queue's resolution: that of its driver

/usr/bin/convert -size 500x500 gradient:'#ff2040-#2060ff' "$work/colours.png"
start_program "$1"
wait_window '^Sleevo - \[new\]$'
main=$WID
select_image "$work/colours.png"
insert_text "Printed, not exported"

# Export, at (427, 70): the pixels the page must hold.
click_at 427 70
wait_window '^Save As$'
xdotool type --delay 10 "$work/label.png"
xdotool key Return
WID=$main
for _ in $(seq 1 50); do [ -f "$work/label.png" ] && break; sleep 0.1; done
[ -f "$work/label.png" ] || { echo "nothing exported"; exit 1; }

# Print, at (351, 70), to the queue the dialog offers first.
click_at 351 70
wait_window '^Print$'
xdotool key Return
WID=$main
pdf=""
for _ in $(seq 1 600); do
    pdf=$(find "$cups/out" -name '*.pdf' | head -n 1)
    [ -n "$pdf" ] && [ -z "$(lpstat -o "$queue" 2>/dev/null)" ] && break
    sleep 0.1
done
[ -n "$pdf" ] || { echo "the queue wrote nothing"; grep -E '^E' "$cups/log/error_log" || true; exit 1; }

pages=$(pdfinfo "$pdf" | awk '/^Pages:/ { print $2 }')
# The label, found as everything not white on the page's top-left corner, seen at
# four times the printer's resolution: its outline touches its square on all
# four sides.
pdftoppm -r $((4 * dpi)) -x 0 -y 0 -W 6000 -H 6000 -gray -png -singlefile "$pdf" "$work/page"
read -r w h x y < <(/usr/bin/convert "$work/page.png" -trim -format '%w %h %X %Y\n' info:)
x=${x#+} y=${y#+}
# The label's picture, out of the file as stored.
pdfimages -list "$pdf" | tail -n +3 >"$work/images"
pdfimages -png "$pdf" "$work/image"
differing=$(/usr/bin/compare -metric AE "$work/label.png" "$work/image-000.png" null: 2>&1 || true)
mm() { awk -v p="$1" -v d=$((4 * dpi)) 'BEGIN { printf "%.3f", p * 25.4 / d }'; }
echo "pages $pages; label $(mm "$w") x $(mm "$h") mm at $(mm "$x"), $(mm "$y") mm from the printable" \
    "origin; pictures: $(awk '{ printf "%s x %s %s; ", $4, $5, $9 }' "$work/images")" \
    "pixels differing from the export: $differing"

# 120 mm is 1417 printer pixels; the measure allows one either way.
expected=$((4 * (dpi * 12000 / 2540)))
near() { [ "$1" -ge $(($2 - 4)) ] && [ "$1" -le $(($2 + 4)) ]; }
[ "$pages" = 1 ] || { echo "not one page"; exit 1; }
near "$w" $expected && near "$h" $expected || { echo "not 120 mm"; exit 1; }
# This queue's printable area is the whole sheet: its origin is the corner.
near "$x" 0 && near "$y" 0 || { echo "not at the printable origin"; exit 1; }
[ "$(wc -l <"$work/images")" = 1 ] && [ "$(awk '{ print $9 }' "$work/images")" = image ] \
    || { echo "the label is not one lossless picture"; exit 1; }
[ "$differing" = 0 ] || { echo "the printed pixels differ from the export"; exit 1; }

exit_without_saving
