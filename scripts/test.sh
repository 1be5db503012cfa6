#!/usr/bin/env bash
# Installs what is missing, builds Huevane and runs the whole test suite. Every test that
# needs a display gets a private Xvfb desktop of its own, which is stopped when it ends.
# Without arguments it also checks the sources' layout (scripts/check-format.sh), counted as
# one more result; arguments go to meson test (--suite gui runs one suite). The results are
# counted from meson's own log of the run (build-test/meson-logs/testlog.json); the last line
# reads "N passed, N failed".
set -eu
cd "$(dirname "$0")/.."

scripts/install-deps.sh test
if [ -d build-test ]; then
  meson setup --reconfigure build-test >/dev/null
else
  meson setup build-test
fi
meson compile -C build-test

# A log left by an earlier run is no result of this one.
log=build-test/meson-logs/testlog.json
rm -f "$log"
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

# One JSON object a line, written as each test ends: a run cut short leaves the results of the
# tests that ended (its last line perhaps cut off), or no log at all.
counts () {
  /usr/bin/python3 - "$log" <<'PYTHON'
import collections, json, sys
results = collections.Counter()
try:
    with open(sys.argv[1], encoding="utf-8", errors="replace") as log:
        for line in log:
            try:
                results[json.loads(line)["result"]] += 1
            except (ValueError, KeyError, TypeError):
                pass
except FileNotFoundError:
    pass
failed = sum(results[r] for r in ("FAIL", "TIMEOUT", "UNEXPECTEDPASS", "ERROR", "INTERRUPT"))
print(results["OK"], failed, results["SKIP"], results["EXPECTEDFAIL"])
PYTHON
}
read -r ok failed skipped expected_fail < <(counts)
if [ ! -s "$log" ]; then
  echo "meson test ended before it logged a result (status $status)"
  [ "$status" != 0 ] || status=1
elif ! grep -qE '^Ok:' build-test/test-output.txt; then
  echo "meson test ended before its summary (status $status); counted from its log, the tests that ended"
  [ "$status" != 0 ] || status=1
fi
[ "$skipped" = 0 ] || echo "skipped: $skipped (the reasons are in the output above)"
[ "$expected_fail" = 0 ] || echo "failed as expected: $expected_fail"
echo "$((ok + format_ok)) passed, $((failed + format_failed)) failed"
exit "$status"
