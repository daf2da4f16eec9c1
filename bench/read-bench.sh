#!/bin/bash
# Reading speed: `orvane-probe read` on generated worlds beside a plain pass over the same bytes
# (read/plain-pass.cpp: skips blanks and converts every number into the array of its list, the
# least a reader must do) and beside Coin3D's VRML97 reader, from one run.
# usage: read-bench.sh PROBE [SHAPES] [GRID] [RUNS]   (PROBE = path to build/bin/orvane-probe;
#        default 2000 shapes of 20 x 20 points, about 32 MB and 6 M numbers; best of 5 runs)
#        BEFORE=OTHER-PROBE read-bench.sh PROBE ...   also times a second probe (an earlier build)
#        in the same rounds, and prints its figures and the ratio before/after.
# The worlds: the numeric world (../shared/bench/genworld.py), the same as X3D XML (written by
# the probe), and two of names and words (read/genwords.py): 60,000 small nodes with DEF, USE,
# strings and ROUTEs, and 150,000 PROTO instances whose bodies use IS.
# The readers take turns in every round (the two builds swapping places every round), so a change
# of the machine's load falls on all alike.
# Each reports its own read time (file opened to scene built; Coin: SoDB::readAll), printed per
# MB, with the ratios that matter: Coin's time over Orvane's (above 1 means Orvane reads faster)
# and Orvane's over the plain pass (the distance to the floor); for the X3D XML world, its time
# over the classic world's.
set -e
probe=${1:?path to orvane-probe}; shapes=${2:-2000}; grid=${3:-20}; runs=${4:-5}
before=${BEFORE:-}
here=$(cd "$(dirname "$0")" && pwd); shared=${ORVANE_SHARED:-$here/../../shared}
work=${TMPDIR:-/tmp}/orvane-bench; mkdir -p "$work"
world=$work/world-$shapes-$grid.wrl
[ -s "$world" ] || python3 "$shared/bench/genworld.py" "$world" "$shapes" "$grid"
xml=${world%.wrl}.x3d
[ -s "$xml" ] || "$probe" write --encoding x3d "$world" -o "$xml"
names=$work/names-60000.wrl; protos=$work/protos-150000.wrl
[ -s "$names" ] || python3 "$here/read/genwords.py" names "$names" 60000
[ -s "$protos" ] || python3 "$here/read/genwords.py" protos "$protos" 150000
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
min() { if [ -z "$1" ] || awk "BEGIN{exit !($2<$1)}"; then echo "$2"; else echo "$1"; fi; }
numbers=$("$plain" "$world" | sed -n 's/.* numbers=\([0-9]*\).*/\1/p')
load0=$(cut -d' ' -f1-3 /proc/loadavg)
declare -A best
files="$world $xml $names $protos"
for r in $(seq "$runs"); do
  for f in $files; do
    # The two builds swap places every round, so that neither always follows the same run.
    if [ -n "$before" ] && [ $((r % 2)) = 0 ]; then
      t=$("$before" read "$f" | ms); best[b$f]=$(min "${best[b$f]}" "$t")
    fi
    t=$("$probe" read "$f" | ms); best[o$f]=$(min "${best[o$f]}" "$t")
    if [ -n "$before" ] && [ $((r % 2)) = 1 ]; then
      t=$("$before" read "$f" | ms); best[b$f]=$(min "${best[b$f]}" "$t")
    fi
    if [ "$f" != "$xml" ]; then
      t=$("$coin" "$f" | awk '/^OK/{print $3 * 1000}'); best[c$f]=$(min "${best[c$f]}" "$t")
      t=$("$plain" "$f" | ms); best[p$f]=$(min "${best[p$f]}" "$t")
    fi
  done
done
load1=$(cut -d' ' -f1-3 /proc/loadavg)
echo "best of $runs runs; numeric world: $numbers numbers"
for f in $files; do
  awk -v name="$(basename "$f")" -v s="$(stat -c %s "$f")" -v o="${best[o$f]}" -v b="${best[b$f]}" \
      -v c="${best[c$f]}" -v p="${best[p$f]}" -v classic="${best[o$world]}" -v isxml=$([ "$f" = "$xml" ] && echo 1 || echo 0) 'BEGIN{
    mb = s / 1e6
    printf "%s (%.1f MB)\n", name, mb
    printf "  %-8s %8.1f ms  %6.1f ms/MB\n", "orvane", o, o / mb
    if (b != "") printf "  %-8s %8.1f ms  %6.1f ms/MB   before/after %.2f\n", "before", b, b / mb, b / o
    if (c != "") printf "  %-8s %8.1f ms  %6.1f ms/MB   coin/orvane %.2f\n", "coin3d", c, c / mb, c / o
    if (p != "") printf "  %-8s %8.1f ms  %6.1f ms/MB   orvane/plain %.2f\n", "plain", p, p / mb, o / p
    if (isxml) printf "  x3d/classic %.2f\n", o / classic }'
done
echo "load average: before $load0, after $load1"
