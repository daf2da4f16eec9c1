#!/bin/bash
# The shader variants Mesa's llvmpipe compiles for the first frame of each Sourcebook world, Orvane
# (`orvane-probe snap`) beside Coin3D (coin_snap.cpp), counted by first-frame/variant-count.c
# preloaded into both. Each new fixed-function state the first frame draws with costs a compile.
# usage: first-frame-variants.sh PROBE [WORLD...]   (WORLDs default to every Sourcebook .wrl)
# Prints one row per world: both counts and the variants' names, then the totals and how many worlds
# each browser compiles more for.
set -e
probe=${1:?path to orvane-probe}; shift
here=$(cd "$(dirname "$0")" && pwd)
. "$here/first-frame/peer.sh"
counter=$scratch/variant-count.so
gcc -shared -fPIC -O2 "$here/first-frame/variant-count.c" -o "$counter" -ldl
worlds=("$@")
[ ${#worlds[@]} -gt 0 ] || worlds=("$shared"/corpus/sourcebook/*/*.wrl)

# The world's first frame is the probe's second read-back (it reads an empty frame before the world,
# as coin_snap draws one without reading it back) and coin_snap's first.
variants() { sed -n 's/^VARIANTS //p' | sed -n "$1p"; }
rows=$scratch/rows
: >"$rows"
for w in "${worlds[@]}"; do
  o=$(LD_PRELOAD=$counter "$probe" snap "$w" -o "$scratch/o.png" --size 320x240 2>&1 >/dev/null | variants 2)
  c=$(LD_PRELOAD=$counter "$work/coin_snap" "$w" "$scratch/c.png" 320x240 2>&1 >/dev/null | variants 1)
  name=${w#"$shared"/corpus/}
  printf "%-72s orvane %3s coin %3s\n" "$name" "${o%%:*}" "${c%%:*}"
  [ -z "$o" ] || printf "    orvane:%s\n" "${o#*:}"
  [ -z "$c" ] || printf "    coin:  %s\n" "${c#*:}"
  [ -z "$o" ] || [ -z "$c" ] || echo "${o%%:*} ${c%%:*}" >>"$rows"
done
awk '{ o += $1; c += $2; if ($1 > $2) more++; else if ($1 < $2) fewer++; else same++ }
  END { printf "worlds %d | variants orvane %d coin %d | orvane compiles more on %d, fewer on %d, as many on %d\n",
        NR, o, c, more, fewer, same }' "$rows"
