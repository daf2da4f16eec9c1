#!/bin/bash
# Reading speed of the classic encoding: `orvane-probe read` on a generated world beside a plain
# pass over the same bytes (read/plain-pass.cpp: skips blanks and converts every number into the
# array of its list, the least a reader must do) and beside Coin3D's VRML97 reader, from one run.
# usage: read-bench.sh PROBE [SHAPES] [GRID] [RUNS]   (PROBE = path to build/bin/orvane-probe;
#        default 2000 shapes of 20 x 20 points, about 32 MB and 6 M numbers; best of 5 runs)
# The three readers take turns in every round, so a change of the machine's load falls on all
# three alike. Each reports its own read time (file opened to scene built; Coin: SoDB::readAll);
# printed per MB and per number, with the ratios that matter: Coin's time over Orvane's (above 1
# means Orvane reads faster) and Orvane's over the plain pass (the distance to the floor).
set -e
probe=${1:?path to orvane-probe}; shapes=${2:-2000}; grid=${3:-20}; runs=${4:-5}
here=$(cd "$(dirname "$0")" && pwd); shared=${ORVANE_SHARED:-$here/../../shared}
work=${TMPDIR:-/tmp}/orvane-bench; mkdir -p "$work"
world=$work/world-$shapes-$grid.wrl
[ -s "$world" ] || python3 "$shared/bench/genworld.py" "$world" "$shapes" "$grid"
plain=$work/plain-pass
if [ ! -x "$plain" ] || [ "$here/read/plain-pass.cpp" -nt "$plain" ]; then
  g++ -O2 -std=c++17 "$here/read/plain-pass.cpp" -o "$plain"
fi
coin=$work/coin_parse
if [ ! -x "$coin" ]; then
  dpkg -s libcoin-dev >/dev/null 2>&1 || apt-get install -y -qq --no-install-recommends libcoin-dev >/dev/null
  g++ -O2 "$shared/bench/coin_parse.cpp" -o "$coin" $(pkg-config --cflags --libs Coin 2>/dev/null || echo -lCoin)
fi
ms() { sed -n 's/.* ms=\([0-9.]*\).*/\1/p' | head -1; }
numbers=$("$plain" "$world" | sed -n 's/.* numbers=\([0-9]*\).*/\1/p')
load0=$(cut -d' ' -f1-3 /proc/loadavg)
o=; c=; p=
min() { if [ -z "$1" ] || awk "BEGIN{exit !($2<$1)}"; then echo "$2"; else echo "$1"; fi; }
for r in $(seq "$runs"); do
  t=$("$probe" read "$world" | ms); o=$(min "$o" "$t")
  t=$("$coin" "$world" | awk '/^OK/{print $3 * 1000}'); c=$(min "$c" "$t")
  t=$("$plain" "$world" | ms); p=$(min "$p" "$t")
done
load1=$(cut -d' ' -f1-3 /proc/loadavg)
size=$(stat -c %s "$world")
awk -v o="$o" -v c="$c" -v p="$p" -v s="$size" -v n="$numbers" -v r="$runs" 'BEGIN{
  mb = s / 1e6
  printf "world %.1f MB, %d numbers; best of %d runs\n", mb, n, r
  printf "%-10s %8.1f ms  %6.1f ms/MB  %6.1f ns/number\n", "orvane", o, o / mb, o * 1e6 / n
  printf "%-10s %8.1f ms  %6.1f ms/MB  %6.1f ns/number\n", "coin3d", c, c / mb, c * 1e6 / n
  printf "%-10s %8.1f ms  %6.1f ms/MB  %6.1f ns/number\n", "plain", p, p / mb, p * 1e6 / n
  printf "coin/orvane %.2f   orvane/plain %.2f\n", c / o, o / p }'
echo "load average: before $load0, after $load1"
