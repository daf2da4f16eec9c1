#!/usr/bin/env bash
# Times the application window on a virtual display: process start to the first frame of a
# Sourcebook world, and the frame rate while orbiting a generated world of 2,000 shapes.
#   bench/window-bench.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
bench=$build/bin/orvane-window-bench
display=$root/tests/app/with-virtual-display
world=$root/../shared/corpus/sourcebook/Chapter03-Shapes/Figure03.01DefaultBox.wrl
shapes=$(mktemp --suffix=.wrl)
trap 'rm -f "$shapes"' EXIT
# 2,000 coloured boxes on a 50 x 40 grid.
{
  echo "#VRML V2.0 utf8"
  for ((i = 0; i < 2000; i++)); do
    x=$((i % 50 * 3 - 75)); y=$((i / 50 * 3 - 60))
    echo "Transform { translation $x $y 0 children Shape { appearance Appearance { material Material { diffuseColor $((i % 3 == 0)) $((i % 3 == 1)) $((i % 3 == 2)) } } geometry Box { } } }"
  done
} >"$shapes"
echo "first frame (Sourcebook world):"
"$display" "$bench" "$world" 10 | grep -E '^(OK|FAIL)'
echo "orbit (2,000 shapes, 300 frames):"
"$display" "$bench" "$shapes" 300 | grep -E '^(OK|FAIL)'
