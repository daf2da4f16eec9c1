#!/bin/bash
# Memory per shape: the peak resident size of `orvane-probe snap` (first frame, 640x480) on generated
# worlds of 500 and 8,000 shapes (each an IndexedFaceSet of 400 points and 361 quads); the slope
# between them is the cost of one more shape. Coin3D is measured beside it in the same run: its
# snapper (coin_snap, as frame-bench.sh builds it) is built in the work folder when missing.
# usage: memory-bench.sh PROBE [SMALL LARGE]   (PROBE = path to build/bin/orvane-probe; default 500 8000)
#        BEFORE=OLD_PROBE memory-bench.sh PROBE   also measures an earlier build in the same run
#        WORLD=text [WORDS=2] memory-bench.sh PROBE [SMALL LARGE]   one-line outline Texts instead, each
#        of WORDS words and its number (textworld.py)
# Prints the peak for each world (median of 3), the slope in KB per shape and the load average
# before and after. Both browsers run on one CPU (CPU, default 3; CPU=all for none): with more,
# the driver's rasterizer threads hold a frame's queued triangles at the peak, which varies with
# their count and not with the shapes.
set -e
probe=${1:?path to orvane-probe}; small=${2:-500}; large=${3:-8000}
here=$(cd "$(dirname "$0")" && pwd)
shared=${ORVANE_SHARED:-$here/../../shared}
[ -d "$shared/bench" ] || shared=$here/../../../shared  # from a worktree beside the main checkout
work=${TMPDIR:-/tmp}/orvane-bench; mkdir -p "$work"
echo "load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"
if [ ! -x "$work/coin_snap" ] && [ -f "$shared/bench/coin_snap.cpp" ]; then
  if dpkg -s libcoin-dev >/dev/null 2>&1 || apt-get install -y -qq --no-install-recommends libcoin-dev >/dev/null 2>&1; then
    g++ -O2 "$shared/bench/coin_snap.cpp" -o "$work/coin_snap" -lCoin -lEGL -lGL -lz || true
  fi
fi
cpu=${CPU:-3}; pin=(taskset -c "$cpu"); [ "$cpu" = all ] && pin=()
peak() {  # world, command...: median peak RSS (KB) of three runs, WORLD in the command replaced
  local world=$1; shift
  local cmd=("${@/WORLD/$world}")
  for i in 1 2 3; do /usr/bin/time -f %M -o "$work/rss" "${pin[@]}" "${cmd[@]}" >/dev/null 2>&1 || true; tail -1 "$work/rss"; done |
    sort -n | sed -n 2p
}
kind=frames; [ "${WORLD:-}" = text ] && kind=text${WORDS:-2}
for n in "$small" "$large"; do
  world=$work/$kind-$n.wrl
  if [ $kind != frames ]; then
    [ -s "$world" ] || python3 "$here/textworld.py" "$world" "$n" "${WORDS:-2}"
  else
    [ -s "$world" ] || python3 "$shared/bench/genworld.py" "$world" "$n" 20
  fi
done
report() {  # name, command with WORLD for the world
  local name=$1; shift
  local a b; a=$(peak "$work/$kind-$small.wrl" "$@"); b=$(peak "$work/$kind-$large.wrl" "$@")
  awk -v n="$name" -v s="$small" -v l="$large" -v a="$a" -v b="$b" 'BEGIN{
    printf "%-8s %6d shapes %9d KB | %6d shapes %9d KB | %.1f KB per shape\n", n, s, a, l, b, (b - a) / (l - s) }'
}
if [ -n "$BEFORE" ]; then report before "$BEFORE" snap WORLD -o "$work/m.png" --size 640x480; fi
report orvane "$probe" snap WORLD -o "$work/m.png" --size 640x480
if [ -x "$work/coin_snap" ]; then report coin3d "$work/coin_snap" WORLD "$work/c.png" 640x480; else echo "coin3d: no coin_snap (libcoin-dev missing)"; fi
echo "load average at end: $(cut -d' ' -f1-3 /proc/loadavg)"
