#!/bin/sh
# The conformance tests of a clone with no suites beside it: every one of them
# skips, naming the folder it looked for, and none runs, passes or fails.
# Usage: without-corpora.sh PICTURE_TESTS MISSING_FOLDER
set -u
tests=$1 missing=$2
out=$(SLEEVO_CORPORA_DIR="$missing" QT_QPA_PLATFORM=offscreen "$tests" \
    --gtest_filter='PngSuite.*:BmpSuite.*:MetafileSamples.*:MetafileFidelity.*' 2>&1)
status=$?
printf '%s\n' "$out"
fail() { echo "without-corpora: $*"; exit 1; }
[ "$status" -eq 0 ] || fail "exit status $status"
printf '%s\n' "$out" | grep -q '^\[  PASSED  \] 0 tests' || fail "a test ran without its suite"
skipped=$(printf '%s\n' "$out" | sed -n 's/^\[  SKIPPED \] \([0-9]*\) tests\{0,1\}, listed below:$/\1/p')
named=$(printf '%s\n' "$out" | grep -c "no corpus at $missing/")
[ -n "$skipped" ] && [ "$skipped" -gt 0 ] || fail "nothing skipped"
[ "$named" -eq "$skipped" ] || fail "$skipped skipped, $named of them naming a folder under $missing"
