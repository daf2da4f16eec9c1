#!/bin/bash
# Memory per shape: the peak resident size of `orvane-probe snap` (first frame, 640x480) on generated
# worlds of 500 and 8,000 shapes; the slope between them is the cost of one more shape. Coin3D is
# measured beside it when frame-bench.sh has built its snapper (coin_snap) in the same work folder.
# usage: memory-bench.sh PROBE [SMALL LARGE]   (PROBE = path to build/bin/orvane-probe; default 500 8000)
# Prints the peak for each world (median of 3) and the slope in KB per shape. Both browsers run on
# one CPU (CPU, default 3; CPU=all for none): with more, the driver's rasterizer threads hold a
# frame's queued triangles at the peak, which varies with their count and not with the shapes.
set -e
probe=${1:?path to orvane-probe}; small=${2:-500}; large=${3:-8000}
here=$(cd "$(dirname "$0")" && pwd); shared=${ORVANE_SHARED:-$here/../../shared}
work=${TMPDIR:-/tmp}/orvane-bench; mkdir -p "$work"
cpu=${CPU:-3}; pin=(taskset -c "$cpu"); [ "$cpu" = all ] && pin=()
peak() {  # world, command...: median peak RSS (KB) of three runs, WORLD in the command replaced
  local world=$1; shift
  local cmd=("${@/WORLD/$world}")
  for i in 1 2 3; do /usr/bin/time -f %M -o "$work/rss" "${pin[@]}" "${cmd[@]}" >/dev/null 2>&1 || true; tail -1 "$work/rss"; done |
    sort -n | sed -n 2p
}
for n in "$small" "$large"; do
  world=$work/frames-$n.wrl
  [ -s "$world" ] || python3 "$shared/bench/genworld.py" "$world" "$n" 20
done
report() {  # name, command with WORLD for the world
  local name=$1; shift
  local a b; a=$(peak "$work/frames-$small.wrl" "$@"); b=$(peak "$work/frames-$large.wrl" "$@")
  awk -v n="$name" -v s="$small" -v l="$large" -v a="$a" -v b="$b" 'BEGIN{
    printf "%-8s %6d shapes %9d KB | %6d shapes %9d KB | %.1f KB per shape\n", n, s, a, l, b, (b - a) / (l - s) }'
}
report orvane "$probe" snap WORLD -o "$work/m.png" --size 640x480
if [ -x "$work/coin_snap" ]; then report coin3d "$work/coin_snap" WORLD "$work/c.png" 640x480; fi
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
