#!/bin/bash
# Reading time of long strings and of many DEF names: each pair should grow in proportion to the
# text (4x the text, about 4x the time), and names should cost little over the same nodes unnamed.
# usage: stress-bench.sh PROBE   (PROBE = path to build/bin/orvane-probe)
# Prints best-of-3 seconds for each world and the growth ratios.
set -e
probe=${1:?path to orvane-probe}
work=${TMPDIR:-/tmp}/orvane-bench; mkdir -p "$work"
python3 - "$work" <<'PY'
import os, sys
work = sys.argv[1]
def once(name, write):
    path = os.path.join(work, name)
    if not os.path.exists(path):
        with open(path, "w") as f:
            write(f)
for mb in (1, 4):
    n = mb << 20
    once("string-%dm.wrl" % mb, lambda f, n=n: f.write('#VRML V2.0 utf8\nWorldInfo { info "%s" }\n' % ("a" * n)))
    once("string-%dm.x3d" % mb, lambda f, n=n: f.write(
        '<?xml version="1.0" encoding="UTF-8"?>\n<X3D profile="Immersive" version="3.3"><Scene>'
        '<WorldInfo info=\'"%s"\'/></Scene></X3D>\n' % ("a" * n)))
for k in (50, 200):
    count = k * 1000
    once("names-%dk.wrl" % k, lambda f, c=count: f.write("#VRML V2.0 utf8\n" + "".join("DEF N%d Group {}\n" % i for i in range(c))))
    once("nonames-%dk.wrl" % k, lambda f, c=count: f.write("#VRML V2.0 utf8\n" + "Group {}\n" * c))
PY
best() { local b= s; for i in 1 2 3; do /usr/bin/time -f %e -o "$work/t" "$probe" read "$1" >/dev/null 2>&1 || true; s=$(tail -1 "$work/t"); if [ -z "$b" ] || awk "BEGIN{exit !($s<$b)}"; then b=$s; fi; done; echo "$b"; }
declare -A t
for w in string-1m.wrl string-4m.wrl string-1m.x3d string-4m.x3d names-50k.wrl names-200k.wrl nonames-50k.wrl nonames-200k.wrl; do
  t[$w]=$(best "$work/$w")
  printf '%-18s %6.2f s\n' "$w" "${t[$w]}"
done
ratio() { awk -v a="$1" -v b="$2" 'BEGIN{printf "%.1f", (a > 0 ? b / a : 0)}'; }
echo "growth 1 MB -> 4 MB string: classic $(ratio "${t[string-1m.wrl]}" "${t[string-4m.wrl]}")x  xml $(ratio "${t[string-1m.x3d]}" "${t[string-4m.x3d]}")x"
echo "growth 50k -> 200k names: $(ratio "${t[names-50k.wrl]}" "${t[names-200k.wrl]}")x  (unnamed $(ratio "${t[nonames-50k.wrl]}" "${t[nonames-200k.wrl]}")x)"
echo "200k names over unnamed nodes: $(ratio "${t[nonames-200k.wrl]}" "${t[names-200k.wrl]}")x"
