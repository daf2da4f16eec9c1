#!/bin/bash
# Load plus first frame side by side: `orvane-probe snap` vs Coin3D (coin_snap.cpp) on the Sourcebook
# worlds, 320x240, both offscreen on the same Mesa driver and pinned to the same CPU, runs alternated.
# Both time the same span: from the start of reading the world to the first frame drawn and read back
# (Orvane's load_ms + first_frame_ms, Coin's first_frame_ms); making the GL context is not counted.
# Coin reads its textures within that span, Orvane draws its first frame before they arrive.
# usage: first-frame-bench.sh PROBE [-b EARLIER_PROBE] [-n RUNS] [-c CPU] [WORLD...]
#   PROBE = path to build/bin/orvane-probe; EARLIER_PROBE = another build (before a change), run in
#   the same rotation; RUNS per browser and world (default 5); CPU (default 3);
#   WORLDs default to every Sourcebook .wrl.
# Prints one row per world: medians in ms and the ratio coin/orvane (above 1 means Orvane is faster),
# then the medians over the worlds both read, how many each browser wins, and the load average.
#
# usage: first-frame-bench.sh PROBE [-b EARLIER_PROBE] [-n RUNS] [-c CPU] -s "SHAPES..." [-g SHAPES]
#   generated worlds instead (genworld.py: SHAPES IndexedFaceSets of 400 points and 361 quads):
#   per size, the medians of load, first frame alone and both, for Orvane, the earlier build and
#   Coin3D (whose first frame alone is its first_frame_ms less its load_ms), with the ratios
#   coin/orvane. -g: callgrind instruction counts per shape of building and packing the shells in
#   the first frame, and of folding the packs in the ticks after it, on a world of SHAPES shapes.
set -e
probe=${1:?path to orvane-probe}; shift
earlier=; runs=5; cpu=3; sizes=; grind=
while [ $# -gt 0 ]; do
  case $1 in
    -b) earlier=$2; shift 2 ;;
    -n) runs=$2; shift 2 ;;
    -c) cpu=$2; shift 2 ;;
    -s) sizes=$2; shift 2 ;;
    -g) grind=$2; shift 2 ;;
    *) break ;;
  esac
done
here=$(cd "$(dirname "$0")" && pwd)
. "$here/first-frame/peer.sh"

if [ -n "$sizes" ] || [ -n "$grind" ]; then
  median() { sort -n | awk '{v[NR] = $1} END { if (NR) print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
  world_of() { local w=$work/frames-$1.wrl; [ -s "$w" ] || python3 "$shared/bench/genworld.py" "$w" "$1" 20; echo "$w"; }
  snap_fields() {  # browser kind, binary, world: "load first" in ms
    if [ "$1" = coin ]; then
      taskset -c "$cpu" "$2" "$3" "$scratch/c.png" 320x240 2>/dev/null |
        sed -n 's/^OK .* load_ms=\([0-9]*\) first_frame_ms=\([0-9]*\).*/\1 \2/p' | awk '{print $1, $2 - $1}'
    else
      taskset -c "$cpu" "$2" snap "$3" -o "$scratch/o.png" --size 320x240 2>/dev/null |
        sed -n 's/^OK .* load_ms=\([0-9]*\) first_frame_ms=\([0-9]*\).*/\1 \2/p'
    fi
  }
  echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
  [ -z "$sizes" ] ||
    printf "%7s %-7s %9s %9s %9s | coin/this: %6s %6s %6s\n" shapes build load_ms first_ms sum_ms load first sum
  for n in $sizes; do
    w=$(world_of "$n")
    : >"$scratch/o"; : >"$scratch/b"; : >"$scratch/c"
    for ((i = 0; i < runs; ++i)); do
      snap_fields orvane "$probe" "$w" >>"$scratch/o"
      [ -z "$earlier" ] || snap_fields orvane "$earlier" "$w" >>"$scratch/b"
      snap_fields coin "$work/coin_snap" "$w" >>"$scratch/c"
    done
    cl=$(cut -d' ' -f1 "$scratch/c" | median); cf=$(cut -d' ' -f2 "$scratch/c" | median)
    for kind in o b c; do
      [ -s "$scratch/$kind" ] || continue
      l=$(cut -d' ' -f1 "$scratch/$kind" | median); f=$(cut -d' ' -f2 "$scratch/$kind" | median)
      s=$(awk '{print $1 + $2}' "$scratch/$kind" | median)
      name=$(case $kind in o) echo orvane ;; b) echo before ;; c) echo coin ;; esac)
      awk -v n="$n" -v k="$name" -v l="$l" -v f="$f" -v s="$s" -v cl="$cl" -v cf="$cf" 'BEGIN {
        printf "%7d %-7s %9d %9d %9d | coin/this: %6.2f %6.2f %6.2f\n", n, k, l, f, s, cl / l, cf / f, (cl + cf) / s }'
    done
  done
  echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
  if [ -n "$grind" ]; then
    w=$(world_of "$grind")
    echo "callgrind, instructions per shape ($grind shapes): shell build (BuildShell), packing at the first draw, folding in the ticks after"
    for build in "$probe" ${earlier:+"$earlier"}; do
      out=$scratch/cg.out
      # A quarter second of ticks folds every pack of 200 shapes.
      valgrind --tool=callgrind --callgrind-out-file="$out" "$build" snap "$w" -o "$scratch/g.png" --size 320x240 --time 0.25 >/dev/null 2>&1
      callgrind_annotate --inclusive=yes --threshold=100 "$out" 2>/dev/null | awk -v n="$grind" -v b="$build" '
        # A function shows under each file its code comes from: its largest figure is the whole.
        function count(s) { gsub(",", "", s); return s + 0 }
        function max(a, b) { return a > b ? a : b }
        /%\)  [^ ]+:SnIndexedFaceSet::BuildShell\(GTraversal&\)/ { build = max(build, count($1)) }
        /%\)  [^ ]+:GShell::PackTopology\(/ { pack = max(pack, count($1)) }
        /%\)  [^ ]+:GShell::MakePack\(/ { pack = max(pack, count($1)) }
        /%\)  [^ ]+:GShell::FoldPackedTopologies\(/ { fold = max(fold, count($1)) }
        /%\)  [^ ]+:GShell::CreateSubMeshes\(int\)/ { cut = max(cut, count($1)) }
        /%\)  [^ ]+:computeNormalIndices\([^)]*\)( \[|$)/ { crease = max(crease, count($1)) }
        END { printf "%-40s build %.3f M (crease normals %.3f M, sub-meshes %.3f M) + pack %.3f M = %.3f M; fold %.3f M\n",
              b, build / n / 1e6, crease / n / 1e6, cut / n / 1e6, pack / n / 1e6, (build + pack) / n / 1e6, fold / n / 1e6 }'
    done
  fi
  exit 0
fi
worlds=("$@")
[ ${#worlds[@]} -gt 0 ] || worlds=("$shared"/corpus/sourcebook/*/*.wrl)

orvane_ms() {  # probe, world: load_ms + first_frame_ms, or nothing when it fails
  taskset -c "$cpu" "$1" snap "$2" -o "$scratch/o.png" --size 320x240 2>/dev/null |
    sed -n 's/^OK .* load_ms=\([0-9]*\) first_frame_ms=\([0-9]*\).*/\1 \2/p' | awk '{print $1 + $2}'
}
coin_ms() {
  taskset -c "$cpu" "$work/coin_snap" "$1" "$scratch/c.png" 320x240 2>/dev/null |
    sed -n 's/^OK .* first_frame_ms=\([0-9]*\).*/\1/p'
}
median() { sort -n | awk '{v[NR] = $1} END { if (NR) print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
column() { cut -d' ' -f"$1" "$rows" | median; }

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
if [ -n "$earlier" ]; then
  printf "%-72s %9s %9s %9s %7s %7s\n" world orvane_ms before_ms coin_ms coin/orv coin/bef
else
  printf "%-72s %9s %9s %7s\n" world orvane_ms coin_ms coin/orv
fi
rows=$scratch/rows
: >"$rows"
for w in "${worlds[@]}"; do
  o=(); b=(); c=()
  for ((i = 0; i < runs; ++i)); do
    o+=("$(orvane_ms "$probe" "$w")")
    [ -z "$earlier" ] || b+=("$(orvane_ms "$earlier" "$w")")
    c+=("$(coin_ms "$w")")
  done
  om=$(printf "%s\n" "${o[@]}" | grep . | median || true)
  bm=$(printf "%s\n" "${b[@]}" | grep . | median || true)
  cm=$(printf "%s\n" "${c[@]}" | grep . | median || true)
  name=${w#"$shared"/corpus/}
  ok=$([ -n "$om" ] && [ -n "$cm" ] && { [ -z "$earlier" ] || [ -n "$bm" ]; } && echo 1 || true)
  ratio=$([ -n "$ok" ] && awk -v o="$om" -v c="$cm" 'BEGIN{ printf "%.3f", c / o }' || echo -)
  if [ -n "$earlier" ]; then
    before=$([ -n "$ok" ] && awk -v b="$bm" -v c="$cm" 'BEGIN{ printf "%.3f", c / b }' || echo -)
    printf "%-72s %9s %9s %9s %7s %7s\n" "$name" "${om:-FAIL}" "${bm:-FAIL}" "${cm:-FAIL}" "$ratio" "$before"
    [ -z "$ok" ] || echo "$om $cm $ratio $bm $before" >>"$rows"
  else
    printf "%-72s %9s %9s %7s\n" "$name" "${om:-FAIL}" "${cm:-FAIL}" "$ratio"
    [ -z "$ok" ] || echo "$om $cm $ratio" >>"$rows"
  fi
done
n=$(wc -l <"$rows")
[ "$n" -gt 0 ] || { echo "no world read by both"; exit 1; }
printf "worlds %d | median orvane_ms %s coin_ms %s | median coin/orvane %s | orvane faster on %d, coin on %d, even %d\n" \
  "$n" "$(column 1)" "$(column 2)" "$(column 3)" \
  "$(awk '$1 < $2' "$rows" | wc -l)" "$(awk '$1 > $2' "$rows" | wc -l)" "$(awk '$1 == $2' "$rows" | wc -l)"
if [ -n "$earlier" ]; then
  printf "earlier build | median before_ms %s | median coin/before %s | before faster on %d, coin on %d, even %d\n" \
    "$(column 4)" "$(column 5)" \
    "$(awk '$4 < $2' "$rows" | wc -l)" "$(awk '$4 > $2' "$rows" | wc -l)" "$(awk '$4 == $2' "$rows" | wc -l)"
fi
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
