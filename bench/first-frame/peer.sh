# Sourced by the first-frame benchmarks, with `here` set to bench/: the shared folder, a scratch
# folder removed at exit, and Coin3D's snapper built from ../shared/bench/coin_snap.cpp. Coin loads
# images through simage (libsimage20), without which its textured worlds draw untextured.
shared=${ORVANE_SHARED:-$here/../../shared}
work=${TMPDIR:-/tmp}/orvane-bench; mkdir -p "$work"
scratch=$(mktemp -d "$work/ff.XXXXXX"); trap 'rm -rf "$scratch"' EXIT
for package in libcoin-dev libsimage20; do
  dpkg -s $package >/dev/null 2>&1 || apt-get install -y -qq --no-install-recommends $package >/dev/null
done
if [ ! -x "$work/coin_snap" ] || [ "$shared/bench/coin_snap.cpp" -nt "$work/coin_snap" ]; then
  g++ -O2 "$shared/bench/coin_snap.cpp" -o "$work/coin_snap" -lCoin -lEGL -lGL -lz
fi
