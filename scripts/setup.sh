#!/usr/bin/env bash
# Installs, only when missing, every Debian package that building, running and
# testing Quorvane needs, and the packages named as arguments (for scripts
# that need more, like fuzz.sh).
#   scripts/setup.sh [package...]
set -euo pipefail

PACKAGES=(
  cmake g++ make ccache pkg-config
  libwxgtk3.2-dev libglib2.0-dev
  firebird-dev libfbclient2 firebird3.0-server-core firebird3.0-utils firebird3.0-server
  libgtest-dev googletest
  xvfb xauth fonts-dejavu-core adwaita-icon-theme
  # The ruler's test also draws in Noto Sans Mono, whose glyphs can be
  # wider than a column; it selects that font itself.
  fonts-noto-mono
  "$@"
)

missing=()
for p in "${PACKAGES[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [[ $(id -u) -eq 0 ]] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The Debian server package starts a service where an init system runs; the
# program and its tests use the embedded engine and start their own server.
