#!/usr/bin/env bash
# Installs what is missing, builds Huevane and runs the whole test suite. Every test that
# needs a display gets a private Xvfb desktop of its own, which is stopped when it ends.
# Without arguments it also checks the sources' layout (scripts/check-format.sh), counted as
# one more result; arguments go to meson test (--suite gui runs one suite).
set -u
cd "$(dirname "$0")/.."

scripts/install-deps.sh test || exit 1
if [ -d build-test ]; then
  meson setup --reconfigure build-test >/dev/null || exit 1
else
  meson setup build-test || exit 1
fi
meson compile -C build-test || exit 1

meson test -C build-test --print-errorlogs "$@" 2>&1 | tee build-test/test-output.txt
status=${PIPESTATUS[0]}

format_ok=0 format_failed=0
if [ $# -eq 0 ]; then
  if scripts/check-format.sh >build-test/format-output.txt 2>&1; then
    echo "clang-format: every source keeps the layout of .clang-format"
    format_ok=1
  else
    grep -o '^[^:]*:[0-9]*:[0-9]*: error' build-test/format-output.txt | cut -d: -f1 | sort -u |
      sed 's/^/clang-format: not laid out as .clang-format says: /'
    echo "clang-format: FAIL (scripts/check-format.sh shows where; clang-format -i fixes it)"
    format_failed=1
    status=1
  fi
fi

summary () { grep -E "^$1:" build-test/test-output.txt | tail -n 1 | awk '{ print $NF }'; }
if grep -qE '^Ok:' build-test/test-output.txt; then
  ok=$(summary Ok); fail=$(summary Fail); timeout=$(summary Timeout)
  unexpected=$(summary 'Unexpected Pass')
  echo "$(( ${ok:-0} + format_ok )) passed, $(( ${fail:-0} + ${timeout:-0} + ${unexpected:-0} + format_failed )) failed"
else
  # Interrupted before meson's summary: count the results it printed.
  results () { grep -cE "^ *[0-9]+/[0-9]+ .* $1 " build-test/test-output.txt; }
  echo "meson test ended before its summary; counted from the results above:"
  echo "$(( $(results OK) + format_ok )) passed, $(( $(results FAIL) + $(results TIMEOUT) + $(results UNEXPECTEDPASS) + $(results ERROR) + $(results INTERRUPT) + format_failed )) failed"
  [ "$status" = 0 ] && status=1
fi
exit "$status"
