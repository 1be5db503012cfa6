#!/usr/bin/env bash
# Runs a command in the test environment of private-session.sh, without a desktop: what the
# tests that need no display run in. Its directories are removed when the command ends; the
# command's exit status is passed on.
#
#   scripts/with-test-environment.sh COMMAND [ARG...]
set -eu
# shellcheck source=private-session.sh
. "$(dirname "$0")/private-session.sh"

dir=$(mktemp -d)
at_exit 'rm -rf "$dir"'
trap 'exit 130' INT TERM
use_test_environment "$dir"
"$@"
