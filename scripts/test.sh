#!/usr/bin/env bash
# Sets up, builds and runs every test: a plain build and an
# AddressSanitizer/UndefinedBehaviorSanitizer build, window tests under a
# virtual display, remote-path tests against a Firebird server started on
# 127.0.0.1 for the run. Exits non-zero when anything fails.
set -uo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
"$ROOT/scripts/setup.sh" || exit 1
. "$ROOT/scripts/build-options.sh"

jobs=$(nproc)
status=0

build() { # dir, extra cmake args...
  local dir="$1"; shift
  cmake -S "$ROOT" -B "$dir" "$@" >/dev/null &&
    cmake --build "$dir" -j"$jobs"
}

build "$ROOT/build" "${QV_PLAIN_OPTIONS[@]}" || exit 1
build "$ROOT/build-asan" "${QV_ASAN_OPTIONS[@]}" || exit 1

envfile=$(mktemp)
dbdir=""
if [[ $(id -u) -eq 0 ]]; then
  if "$ROOT/scripts/fbserver.sh" start "$envfile"; then
    # shellcheck disable=SC1090
    . "$envfile"
    dbdir="$QV_FB_DIR"
  else
    echo "warning: the Firebird test server did not start; remote-path tests will not pass" >&2
  fi
else
  echo "note: not root, so no Firebird test server is started; remote-path tests are skipped" >&2
fi
rm -f "$envfile"
trap '"$ROOT/scripts/fbserver.sh" stop "$dbdir" >/dev/null 2>&1 || true' EXIT

for dir in build build-asan; do
  echo "== tests: $dir"
  xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
    ctest --test-dir "$ROOT/$dir" -j"$jobs" --no-tests=error --output-on-failure --timeout 600 || status=1
done

exit $status
