#!/bin/sh
# Regenerates core/CharsetTables.cpp, Firebird's own character tables, from a
# fresh embedded database (a lock folder of its own). Rerun after a Firebird
# upgrade, rebuild, and run the survey test (CharsetSurvey).
#
#   scripts/make_charset_tables.sh [build folder]     (default: build)
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$here/build"}
cmake -S "$here" -B "$build" >/dev/null
cmake --build "$build" -j4 --target make_charset_tables
lock=$(mktemp -d)
trap 'rm -rf "$lock"' EXIT
FIREBIRD_LOCK="$lock" "$build/tests/make_charset_tables" "$here/core/CharsetTables.cpp"
