#!/bin/bash
# Whether a change of the reader left what it reports and what is written back the same: every
# message of every reading and the scene written in each encoding, by two builds of
# orvane-read-messages (read/read-messages.cpp), over every corpus world (.wrl, .x3d, .x3dv) as
# it is, as CR LF, lone-CR and gzip copies, and cut off at two thirds of its length (a copy whose
# reading ends in errors).
# usage: read-identical.sh BEFORE AFTER   (two orvane-read-messages binaries)
# Prints the number of files and messages compared and every difference; exit 0 when none.
set -e
before=${1:?orvane-read-messages before}; after=${2:?orvane-read-messages after}
here=$(cd "$(dirname "$0")" && pwd); shared=${ORVANE_SHARED:-$here/../../shared}
corpus=$shared/corpus/sourcebook
work=${TMPDIR:-/tmp}/orvane-identical; rm -rf "$work"; mkdir -p "$work"
list=$work/list
(cd "$corpus" && find . -type f \( -name '*.wrl' -o -name '*.x3d' -o -name '*.x3dv' \) | sort) \
  >"$work/names"
# The copies keep the corpus's folders, so that what a world refers to is missed alike by both.
while read -r n; do
  echo "$corpus/$n"
  for kind in crlf cr gz cut; do
    mkdir -p "$work/$kind/$(dirname "$n")"
    case $kind in
      crlf) sed 's/\r$//; s/$/\r/' "$corpus/$n" >"$work/$kind/$n" ;;
      cr) tr '\n' '\r' <"$corpus/$n" >"$work/$kind/$n" ;;
      gz) gzip -9 -n -c "$corpus/$n" >"$work/$kind/$n" ;;
      cut) head -c $(($(stat -c %s "$corpus/$n") * 2 / 3)) "$corpus/$n" >"$work/$kind/$n" ;;
    esac
    echo "$work/$kind/$n"
  done
done <"$work/names" >"$list"
run() {  # BINARY NAME: in slices, so that one world's trouble shows where it is
  mkdir -p "$work/$2"
  split -l 200 -d "$list" "$work/$2/slice."
  for s in "$work/$2"/slice.*; do
    mkdir -p "$s.out"
    xargs -d '\n' "$1" "$s.out" <"$s" >"$s.messages" 2>"$s.stderr" || echo "exit $? in $s" >>"$work/$2/status"
  done &
}
run "$before" before; run "$after" after; wait
status=0
for s in "$work/before"/slice.??; do
  t=$work/after/$(basename "$s")
  cmp -s "$s.messages" "$t.messages" || { diff "$s.messages" "$t.messages" | head -20; status=1; }
  diff -r "$s.out" "$t.out" >/dev/null || { diff -r "$s.out" "$t.out" | head -20; status=1; }
done
cat "$work"/before/status "$work"/after/status 2>/dev/null || true
files=$(wc -l <"$list"); messages=$(cat "$work"/before/slice.??.messages | grep -c '^[EW]: ' || true)
written=$(find "$work/before" -type f -path '*.out/*' | wc -l)
echo "files $files, messages $messages, written $written: $([ $status = 0 ] && echo identical || echo DIFFERENT)"
exit $status
