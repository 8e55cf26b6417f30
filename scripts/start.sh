#!/usr/bin/env bash
# Sets up, builds and starts Quorvane (embedded Firebird engine by default).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
"$ROOT/scripts/setup.sh"
. "$ROOT/scripts/build-options.sh"
cmake -S "$ROOT" -B "$ROOT/build" "${QV_PLAIN_OPTIONS[@]}" >/dev/null
cmake --build "$ROOT/build" --target quorvane -j"$(nproc)"
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "Quorvane is built ($ROOT/build/quorvane) but there is no display to show it on."
  echo "Run it from a desktop session, or under a virtual display: xvfb-run -a $ROOT/build/quorvane"
  exit 1
fi
exec "$ROOT/build/quorvane"
