#!/bin/bash
# In the real window: a label killed with SIGKILL six seconds after a change, and
# one sent SIGTERM right after a change, come back whole at the next start, before
# a label named on the command line opens; two windows at once each keep their
# own copy, and a start while they run offers neither.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
begin_test "$@"

copies="$work/state/sleevo/recovery"
count_copies() { find "$copies" -maxdepth 1 -name 'label-*.lbl' 2>/dev/null | wc -l; }
label_region() { /usr/bin/convert "$1" -crop 453x453+$(($2 + 46))+$(($3 + 113)) rgb:-; }
# shows_label PNG X Y: the label in the window now is the one PNG showed with the
# window at X, Y.
shows_label() {
    sleep 0.3
    screenshot "$work/now.png"
    cmp <(label_region "$1" "$2" "$3") <(label_region "$work/now.png" "$X" "$Y")
}
# answer_restore: Yes, the default, to "Restore label".
answer_restore() {
    wait_window '^Restore label$'
    xdotool key Return
}
extra_pids=""
AT_EXIT='for p in $extra_pids; do kill -KILL "$p" 2>/dev/null || true; done'

# 1. SIGKILL six seconds after the last change.
start_program "$1"
wait_window '^Sleevo - \[new\]$'
insert_text "Killed after six seconds"
insert_text "Second item"
screenshot "$work/killed.png"
killed_x=$X; killed_y=$Y
sleep 6
kill -KILL "$PROGRAM_PID"
wait "$PROGRAM_PID" 2>/dev/null || true
[ "$(count_copies)" -eq 1 ] || { echo "no copy after SIGKILL: $(ls -la "$copies" 2>&1)"; exit 1; }

start_program "$1"
answer_restore
wait_window '^Sleevo - \[new\*\]$'
shows_label "$work/killed.png" "$killed_x" "$killed_y" || { echo "the label killed is not the label restored"; exit 1; }
exit_without_saving
[ "$(count_copies)" -eq 0 ] || { echo "the copy stayed after Exit answered No"; exit 1; }

# 2. SIGTERM right after a change, before the timer's write; the next start names
# a label to open.
printf '[textline]\ncount=1\n[textline0]\ntext=From the command line\n' >"$work/other.lbl"
start_program "$1"
wait_window '^Sleevo - \[new\]$'
insert_text "Terminated at once"
kill -TERM "$PROGRAM_PID"
status=0; wait "$PROGRAM_PID" || status=$?
[ "$status" -eq 143 ] || { echo "SIGTERM ended the program with $status, not as the signal does"; exit 1; }
[ "$(count_copies)" -eq 1 ] && grep -q 'text=Terminated at once' "$copies"/label-*.lbl \
    || { echo "no copy after SIGTERM"; exit 1; }

start_program "$1" "$work/other.lbl"
answer_restore
# The label named opens after the question: Open asks about the restored changes.
wait_window '^Question$'
xdotool key Escape
wait_window '^Sleevo - \[new\*\]$'
screenshot "$work/terminated.png"
item=$(darkest "$work/terminated.png" $((X + 46 + 196)) $((Y + 113 + 10)) 60 30)
[ "$item" -lt 100 ] || { echo "the item terminated is not restored"; exit 1; }
exit_without_saving

# 3. Two windows at once, each with its own copy.
start_program "$1"
first=$PROGRAM_PID; extra_pids="$extra_pids $first"
wait_window '^Sleevo - \[new\]$'
insert_text "Window one"
start_program "$1"
second=$PROGRAM_PID; extra_pids="$extra_pids $second"
wait_window '^Sleevo - \[new\]$'
insert_text "Window two"
for _ in $(seq 1 60); do [ "$(count_copies)" -eq 2 ] && break; sleep 0.1; done
[ "$(count_copies)" -eq 2 ] || { echo "two windows keep $(count_copies) copies"; exit 1; }
one=$(grep -l 'text=Window one' "$copies"/label-*.lbl | wc -l)
two=$(grep -l 'text=Window two' "$copies"/label-*.lbl | wc -l)
[ "$one" -eq 1 ] && [ "$two" -eq 1 ] || { echo "the copies are not one each"; exit 1; }
[ "$(find "$copies" -maxdepth 1 -name 'label-*.lbl.lock' | wc -l)" -eq 2 ] || { echo "not each locked"; exit 1; }

# 4. A third start while both run offers nothing.
start_program "$1"
third=$PROGRAM_PID; extra_pids="$extra_pids $third"
for _ in $(seq 1 100); do
    [ -n "$(xdotool search --all --pid "$third" --name '^Sleevo - \[new\]$' 2>/dev/null || true)" ] && break
    sleep 0.1
done
sleep 2
[ -z "$(xdotool search --name '^Restore label$' 2>/dev/null || true)" ] \
    || { echo "a start while the windows run offered a copy"; exit 1; }
kill -TERM "$third"; wait "$third" 2>/dev/null || true
[ "$(count_copies)" -eq 2 ] || { echo "the third start touched the copies"; exit 1; }
echo "killed, terminated and two windows: every copy kept and restored"
