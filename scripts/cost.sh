#!/usr/bin/env bash
# What a change costs, in instructions (callgrind, counted as scripts/bench.sh counts them, with
# its commands from scripts/bench-lib.sh): builds the change and the commit it is set against
# side by side, each in a temporary build directory (the commit from `git archive` into a
# temporary directory), and profiles in each a sample and a start-up to the first frame, of the
# program and of the floor: from the build without the accessibility bridge, and installed into
# a temporary prefix with the accessibility bus up and the bridge loaded. Prints a table of the
# counts and their differences in %. The floor is measured on both sides as a check that the
# two runs agree: its code is the same on both unless the change touches bench/floor.cpp.
# Takes about five minutes; the two sides run at the same time.
#
#   scripts/cost.sh [BASE]
#
# The change is the working tree as it stands. It is set against BASE when given (any commit);
# otherwise against HEAD when the working tree has uncommitted changes to tracked files, and
# against HEAD's parent when it has none (the change is then HEAD's commit).
set -eu
cd "$(dirname "$0")/.."
. scripts/bench-lib.sh

if [ $# -gt 1 ] || [ "${1:-}" = --help ] || [ "${1:-}" = -h ]; then
  echo "usage: scripts/cost.sh [BASE]" >&2
  exit 2
fi
if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
  change_label="working tree (on $(git rev-parse --short HEAD))"
  default_base=HEAD
else
  change_label="HEAD $(git rev-parse --short HEAD)"
  default_base=HEAD^
fi
base=$(git rev-parse --verify --quiet "${1:-$default_base}^{commit}") ||
  { echo "cost.sh: no commit ${1:-$default_base}" >&2; exit 2; }
base_label=$(git rev-parse --short "$base")

scripts/install-deps.sh bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/base-source"
git archive "$base" | tar -x -C "$work/base-source"

export NO_AT_BRIDGE=1
# measure SIDE SOURCE: builds SOURCE and profiles it into $work/SIDE-out.
measure () {
  local side=$1 source=$2
  local build=$work/$side-build out=$work/$side-out
  mkdir -p "$out"
  echo "building $side ..." >&2
  local installed_prefix="" installed_env=() # set by bench_install
  bench_build "$build" "$source"
  bench_install "$build" "$work/$side-stage"
  bench_profile "$out" sample "$build" sample program
  bench_profile "$out" floor-sample "$build" sample floor
  bench_profile "$out" start "$build" start "$build/src/huevane"
  bench_profile "$out" floor-start "$build" floor-start "$build/bench/bench-floor"
  bench_profile "$out" installed-sample "$build" sample program "${installed_env[@]}"
  bench_profile "$out" installed-floor-sample "$build" sample floor "${installed_env[@]}"
  bench_profile "$out" installed-start "$build" start "$installed_prefix/bin/huevane" \
    "${installed_env[@]}"
  bench_profile "$out" installed-floor-start "$build" floor-start \
    "$installed_prefix/bin/bench-floor" "${installed_env[@]}"
}
echo "cost.sh: $change_label against $base_label; logs in $work while it runs" >&2
measure base "$work/base-source" >"$work/base.log" 2>&1 &
base_pid=$!
measure change "$PWD" >"$work/change.log" 2>&1 &
change_pid=$!
failed=0
wait "$base_pid" || { failed=1; echo "cost.sh: the base's side failed:" >&2; tail -n 20 "$work/base.log" >&2; }
wait "$change_pid" || { failed=1; echo "cost.sh: the change's side failed:" >&2; tail -n 20 "$work/change.log" >&2; }
[ "$failed" = 0 ]

# row FIGURE PROFILE [FLOOR_PROFILE]: the counts per call on both sides and their difference;
# with FLOOR_PROFILE, each side's ratio to its floor beside its count.
row () {
  local figure=$1 name=$2 floor_name=${3:-}
  local a b fa=0 fb=0
  a=$(bench_per_call "$work/base-out" "$name")
  b=$(bench_per_call "$work/change-out" "$name")
  if [ -n "$floor_name" ]; then
    fa=$(bench_per_call "$work/base-out" "$floor_name")
    fb=$(bench_per_call "$work/change-out" "$floor_name")
  fi
  awk -v f="$figure" -v a="$a" -v b="$b" -v fa="$fa" -v fb="$fb" 'BEGIN {
    ra = fa > 0 ? sprintf (" (%.3f × floor)", a / fa) : ""
    rb = fb > 0 ? sprintf (" (%.3f × floor)", b / fb) : ""
    printf "| %s | %.0f%s | %.0f%s | %+.2f %% |\n", f, a, ra, b, rb, 100 * (b - a) / a }'
}
echo
echo "| Instructions (callgrind) | $base_label | $change_label | Difference |"
echo "|---|---|---|---|"
row "Per sample, program" sample floor-sample
row "Per sample, floor (check)" floor-sample
row "Start-up to the first frame and quit, program" start floor-start
row "Start-up to the first frame and quit, floor (check)" floor-start
row "Per sample, program, installed, with the accessibility bus" installed-sample \
  installed-floor-sample
row "Per sample, floor, installed, with the accessibility bus (check)" installed-floor-sample
row "Start-up, program, installed, with the accessibility bus" installed-start \
  installed-floor-start
row "Start-up, floor, installed, with the accessibility bus (check)" installed-floor-start

# The check: the floor's four counts agree between the two sides.
worst=0
for name in floor-sample floor-start installed-floor-sample installed-floor-start; do
  worst=$(awk -v w="$worst" -v a="$(bench_per_call "$work/base-out" "$name")" \
    -v b="$(bench_per_call "$work/change-out" "$name")" 'BEGIN {
    d = 100 * (b - a) / a; if (d < 0) d = -d; printf "%.2f\n", (d > w ? d : w) }')
done
echo
if git diff --quiet "$base" -- bench/floor.cpp bench/floor.h; then
  awk -v w="$worst" 'BEGIN {
    if (w <= 0.5) printf "The floor'\''s counts agree between the two runs within %s %%.\n", w
    else printf "The floor'\''s counts differ by up to %s %% between the two runs, with the same floor: differences of that size tell nothing.\n", w }'
else
  echo "The change touches the floor (bench/floor.*): its counts differ by up to ${worst} % and check nothing."
fi
