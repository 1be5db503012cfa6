#!/usr/bin/env bash
# Installs what is missing, builds Huevane and runs the whole test suite. Every test that
# needs a display gets a private Xvfb desktop of its own, which is stopped when it ends.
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

summary () { grep -E "^$1:" build-test/test-output.txt | tail -n 1 | awk '{ print $NF }'; }
if grep -qE '^Ok:' build-test/test-output.txt; then
  ok=$(summary Ok); fail=$(summary Fail); timeout=$(summary Timeout)
  unexpected=$(summary 'Unexpected Pass')
  echo "${ok:-0} passed, $(( ${fail:-0} + ${timeout:-0} + ${unexpected:-0} )) failed"
else
  # Interrupted before meson's summary: count the results it printed.
  results () { grep -cE "^ *[0-9]+/[0-9]+ .* $1 " build-test/test-output.txt; }
  echo "meson test ended before its summary; counted from the results above:"
  echo "$(results OK) passed, $(( $(results FAIL) + $(results TIMEOUT) + $(results UNEXPECTEDPASS) + $(results ERROR) + $(results INTERRUPT) )) failed"
  [ "$status" = 0 ] && status=1
fi
exit "$status"
