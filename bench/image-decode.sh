#!/usr/bin/env bash
# Decode throughput of the image readers over the corpus's JPEG, PNG and GIF files, in megapixels
# per second per format. Builds image-bench in build/ when needed.
# Usage: bench/image-decode.sh [REPEAT]   (default 20 decodes per file)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
corpus="$root/../shared/corpus"
repeat=${1:-20}
[ -d "$corpus" ] || { echo "image-decode: no corpus at $corpus" >&2; exit 2; }
cmake --build "$root/build" --target image-bench >/dev/null
files=()
while IFS= read -r -d '' f; do files+=("$f"); done < <(
  find "$corpus" -type f \( -iname '*.jpg' -o -iname '*.jpeg' -o -iname '*.png' -o -iname '*.gif' \) -print0 | sort -z)
[ ${#files[@]} -gt 0 ] || { echo "image-decode: no image files in the corpus" >&2; exit 2; }
"$root/build/bin/image-bench" --repeat "$repeat" "${files[@]}" | grep -E '^(TOTAL|FAIL)'
