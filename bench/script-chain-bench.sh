#!/usr/bin/env bash
# Chains of scripts making scripts beside a counter: Script A makes, every tick, a chain of N
# scripts, each made from the previous one's initialize() (by createVrmlFromString, then by
# createVrmlFromURL), the last one never ending; and the counter alone. Prints, a world second a
# line, the wall time, the ticks a wall second, the resident memory and A's state (6 stopped).
# Usage: bench/script-chain-bench.sh [BUILD_DIR] [SECONDS]   (default: build, 15)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
seconds=${2:-15}
cmake --build "$build" --target orvane-chain-bench >/dev/null
run="$build/bin/orvane-chain-bench"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$root/bench/chain/chain-worlds.py" alone 0 "$work/alone.wrl"
echo "== the counter alone"
"$run" "$work/alone.wrl" "$seconds" | tail -1
for n in 300 1000 5000; do
  for road in string url; do
    mkdir -p "$work/$road-$n"
    python3 "$root/bench/chain/chain-worlds.py" "$road" "$n" "$work/$road-$n/world.wrl"
    echo "== $n makers by $road"
    "$run" "$work/$road-$n/world.wrl" "$seconds"
  done
done
