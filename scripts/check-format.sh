#!/usr/bin/env bash
# Checks that the C++ sources keep the layout .clang-format gives them; lists the files that
# do not and exits non-zero. Run by scripts/test.sh (and so by .ci/run), not by meson test: a
# distribution's clang-format may lay code out otherwise, and a package's tests should not fail
# for a question of style.
set -eu
cd "$(dirname "$0")/.."
mapfile -t sources < <(find src tests bench -type f \( -name '*.cpp' -o -name '*.h' \) | LC_ALL=C sort)
clang-format --dry-run --Werror "${sources[@]}"
