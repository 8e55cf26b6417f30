#!/usr/bin/env bash
# Sets up, builds and runs every test: a plain build and an
# AddressSanitizer/UndefinedBehaviorSanitizer build, window tests under a
# virtual display, remote-path tests against a private Firebird server that
# this command starts on 127.0.0.1 and stops by its process id
# (scripts/fbserver.sh). Interrupted, it ends the tests and waits for them
# before removing what the run made; killed with KILL during the tests, it
# leaves that to qv_run's guard. Every test runs with a Firebird lock
# folder of this run's own, so runs on one machine never wait on each other's
# locks; the machine's own Firebird server, configuration, security database
# and lock folder are left alone. Exits non-zero when anything fails.
set -uo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
"$ROOT/scripts/setup.sh" || exit 1
. "$ROOT/scripts/build-options.sh"
. "$ROOT/scripts/fbserver.sh"

jobs=$(nproc)
status=0

build() { # dir, extra cmake args...
  local dir="$1"; shift
  cmake -S "$ROOT" -B "$dir" "$@" >/dev/null &&
    cmake --build "$dir" -j"$jobs"
}

build "$ROOT/build" "${QV_PLAIN_OPTIONS[@]}" || exit 1
build "$ROOT/build-asan" "${QV_ASAN_OPTIONS[@]}" || exit 1

# Everything this run makes outside the build folders lives here and goes
# at the end, however the run ends.
work=$(mktemp -d "${TMPDIR:-/tmp}/qv-test-XXXXXX") || exit 1
cleanup() {
  qv_fbserver_stop
  rm -rf "$work"
}
trap cleanup EXIT
# The tests run through qv_run: an interrupted run ends them and waits for
# them before cleanup removes their lock folder and server.
trap 'qv_run_interrupted 130' INT
trap 'qv_run_interrupted 143' TERM
trap 'qv_run_interrupted 129' HUP

mkdir "$work/lock" "$work/tmp" || exit 1
export FIREBIRD_LOCK="$work/lock"
# Temporary files of the tests, gone with the run even when a test leaves some.
export TMPDIR="$work/tmp"
# The tests' own client configuration: a failed embedded connection must not
# be tried again against the machine's own server.
if qv_fbclient_root "$work/client"; then
  export FIREBIRD="$work/client"
else
  echo "warning: no private client configuration; the tests use the machine's" >&2
fi
if qv_fbserver_start "$work/fbserver"; then
  echo "== private Firebird server: $QV_FB_HOST, process $qv_fbserver_pid"
else
  echo "warning: the private Firebird server did not start; remote-path tests will skip (fail under CI=true)" >&2
fi

# Should this shell be killed with KILL during the tests, qv_run's guard ends
# them and removes the run folder.
qv_run_folder="$work"
for dir in build build-asan; do
  echo "== tests: $dir"
  qv_run xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
    ctest --test-dir "$ROOT/$dir" -j"$jobs" --no-tests=error --output-on-failure --timeout 600 || status=1
done

exit $status
