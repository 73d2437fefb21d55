# A print queue of the test's own for the real-window print tests: a CUPS
# scheduler with its own configuration, spool and port on 127.0.0.1 (no system
# service is touched) and a cups-pdf queue, the default, whose PDFs land in
# $cups/out. Needs root and a work folder from begin_test; sets cups, queue,
# CUPSD_PID and CUPS_SERVER, and AT_EXIT to end the scheduler.
start_print_queue() {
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
# The scheduler is waited for, so it writes nothing into the folder being removed.
AT_EXIT='[ -n "$CUPSD_PID" ] && kill "$CUPSD_PID" 2>/dev/null && wait "$CUPSD_PID" 2>/dev/null; rm -f "$pdfconf"'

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
}
