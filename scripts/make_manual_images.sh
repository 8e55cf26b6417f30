#!/bin/sh
# Retakes the user manual's pictures (res/manual/*.png) from the program's own
# windows with sample data, under a virtual display. Rerun it whenever a
# pictured window changes, then rebuild: the pictures are compiled in.
#
#   scripts/make_manual_images.sh [build folder]     (default: build)
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$here/build"}
cmake -S "$here" -B "$build" >/dev/null
cmake --build "$build" -j4 --target make_manual_images

# A home of its own: the windows read and write their per-user files there.
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
tool="$build/tests/make_manual_images"
# One process per picture: the toolkit reads the screen only once per process.
for picture in $("$tool" --gtest_list_tests | sed -n 's/^  //p'); do
    HOME="$home" QV_MANUAL_IMAGES="$here/res/manual" \
        xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$tool" --gtest_filter="Pictures.$picture"
done
ls -l "$here/res/manual"/*.png
