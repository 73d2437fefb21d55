# Helpers for the real-window tests: the program runs under Xvfb at 96 pixels per
# inch with no window manager, so a window's position is its client area's.
# The server keeps its resources (Xft.dpi) between clients.
# A test sources this file and calls begin_test "$@" first.

# Runs the calling script again inside Xvfb, then gives it a work folder that
# is removed, with the program ended, on the way out; AT_EXIT runs first.
begin_test() {
    if [ -z "${SLEEVO_IN_XVFB:-}" ]; then
        exec env SLEEVO_IN_XVFB=1 xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96 -noreset" "$0" "$@"
    fi
    work=$(mktemp -d)
    # Recovery copies and kept measures of the programs a test starts stay in
    # its work folder.
    export XDG_STATE_HOME="$work/state"
    export XDG_CACHE_HOME="$work/cache"
    PROGRAM_PID=""
    AT_EXIT=""
    trap 'eval "$AT_EXIT" || true; rm -rf "$work" || true; [ -n "$PROGRAM_PID" ] && kill "$PROGRAM_PID" 2>/dev/null || true' EXIT
}

# start_program PROGRAM [ARGUMENT...]
start_program() {
    QT_QPA_PLATFORM=xcb QT_FONT_DPI=96 "$@" &
    PROGRAM_PID=$!
}

# wait_window TITLE-REGEX: sets WID, X, Y of the first window whose title matches.
wait_window() {
    WID=""
    for _ in $(seq 1 400); do
        WID=$(xdotool search --name "$1" 2>/dev/null | head -n 1 || true)
        [ -n "$WID" ] && break
        sleep 0.1
    done
    if [ -z "$WID" ]; then
        echo "no window titled like '$1'"
        return 1
    fi
    sleep 0.5
    eval "$(xdotool getwindowgeometry --shell "$WID")"
}

screenshot() {
    /usr/bin/import -window root "$1"
}

# pixel FILE X Y: the colour as RRGGBB.
pixel() {
    /usr/bin/convert "$1" -format "%[hex:p{$2,$3}]" info: | cut -c1-6
}

# darkest FILE X Y W H: the darkest grey level (0 to 255) in a region.
darkest() {
    /usr/bin/convert "$1" -crop "${4}x${5}+${2}+${3}" -colorspace gray -format '%[fx:int(255*minima)]' info:
}

# click_at X Y: a left click at a point of the window's client area.
click_at() {
    xdotool mousemove --window "$WID" "$1" "$2" click 1
}

# wait_exit SECONDS: waits for the program and checks its exit code is 0.
wait_exit() {
    for _ in $(seq 1 $(($1 * 10))); do
        if ! kill -0 "$PROGRAM_PID" 2>/dev/null; then
            wait "$PROGRAM_PID"
            return $?
        fi
        sleep 0.1
    done
    echo "the program did not end"
    kill "$PROGRAM_PID"
    return 1
}

# answer_dialog X Y TITLE TEXT: a click at (X, Y) of the main window opens the
# dialog TITLE; TEXT is typed into it and confirmed, and the main window shows a
# changed label again.
answer_dialog() {
    local main=$WID
    click_at "$1" "$2"
    wait_window "^$3\$"
    xdotool type --delay 10 "$4"
    xdotool key Return
    WID=$main
    wait_window '^Sleevo - (\[new\*\]|.*\*)$'
}

# insert_text TEXT: Insert in the text group, TEXT, OK.
insert_text() {
    answer_dialog 585 380 Text "$1"
}

# exit_without_saving: Exit, answer No to "Do you save changes?", and check that
# the program ends with exit code 0.
exit_without_saving() {
    click_at 503 70
    wait_window '^Question$'
    xdotool key alt+n
    wait_exit 10
}

# select_image PATH: "Select Image", the picture named in the open dialog, OK.
select_image() {
    answer_dialog 630 150 Open "$1"
}

# export_to PATH: Export, at (427, 70) in the command strip, to PATH; fails the
# test when nothing is written.
export_to() {
    local main=$WID
    click_at 427 70
    save_export_as "$1" "$main"
}

# export_by_key PATH: Export through its access key, at any pixels per inch, to
# PATH; fails the test when nothing is written.
export_by_key() {
    local main=$WID
    rm -f "$1"
    xdotool windowfocus --sync "$main"
    xdotool key alt+e
    save_export_as "$1" "$main"
}

# save_export_as PATH MAIN: PATH typed into Export's "Save As" dialog, then back
# to the main window MAIN until the file is written.
save_export_as() {
    wait_window '^Save As$'
    xdotool type --delay 10 "$1"
    xdotool key Return
    WID=$2
    for _ in $(seq 1 300); do [ -f "$1" ] && break; sleep 0.1; done
    [ -f "$1" ] || { echo "nothing exported"; exit 1; }
}

# album_cue FILE: a CUE sheet of two tracks by "The Band", album "Smoke & Mirrors".
album_cue() {
    cat > "$1" <<'CUE'
PERFORMER "The Band"
TITLE "Smoke & Mirrors"
FILE "album.wav" WAVE
  TRACK 01 AUDIO
    TITLE "First Song"
    INDEX 01 00:00:00
  TRACK 02 AUDIO
    TITLE "Second Song"
    INDEX 01 03:30:00
CUE
}

# drop_on_label FILE [TITLE-REGEX]: FILE dragged from another program's window
# ($dragsource) onto the label, until the window's title matches TITLE-REGEX (by
# default, that of a new label changed). Sets source_pid.
drop_on_label() {
    local main=$WID
    QT_QPA_PLATFORM=xcb "$dragsource" "$1" 1000 600 &
    source_pid=$!
    AT_EXIT="kill $source_pid 2>/dev/null"
    sleep 1
    xdotool mousemove 1040 640 mousedown 1
    for step in 1 2 3 4 5 6 7 8 9 10; do
        xdotool mousemove $((1040 - step * (1040 - X - 272) / 10)) $((640 - step * (640 - Y - 250) / 10))
        sleep 0.1
    done
    xdotool mouseup 1
    WID=$main
    wait_window "${2:-^Sleevo - \[new\*\]\$}"
}

# drag_inserted_item: drags the item that Insert placed on an empty label (centred
# at the top of the disc: surface (46, 113), item top 10) by 40 right and 20 down
# in four steps. Sets sx, sy to the surface's corner on the screen.
drag_inserted_item() {
    sx=$((X + 46)); sy=$((Y + 113))
    xdotool mousemove $((sx + 226)) $((sy + 16)) mousedown 1
    for _ in 1 2 3 4; do
        xdotool mousemove_relative -- 10 5
        sleep 0.05
    done
    xdotool mouseup 1
    sleep 0.3
}

# start_print_queue: a CUPS scheduler of the test's own (its own configuration,
# spool and port on 127.0.0.1; no system service is touched) with a cups-pdf
# queue, the default, whose PDFs go to $cups/out. Sets cups, queue, dpi and
# CUPS_SERVER; the scheduler ends with the test. Needs root.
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
    dpi=300 # the queue's resolution: that of its driver
}

# await_pdf: waits for the queue to write its PDF and finish; sets pdf to it.
await_pdf() {
    pdf=""
    for _ in $(seq 1 600); do
        pdf=$(find "$cups/out" -name '*.pdf' | head -n 1)
        [ -n "$pdf" ] && [ -z "$(lpstat -o "$queue" 2>/dev/null)" ] && break
        sleep 0.1
    done
    [ -n "$pdf" ] || { echo "the queue wrote nothing"; grep -E '^E' "$cups/log/error_log" || true; exit 1; }
}
