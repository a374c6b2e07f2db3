#!/usr/bin/env bash
# The differential guard through the archive run: each build decodes every input in one process per
# mode (plumeread-cli -o FOLDER INPUTS), so thousands of mails cost seconds rather than a process
# each; the result folders are compared file by file, and the inputs each build took for no mail
# (its "does not look like a mail message" lines) must be the same. It does not see the exit code
# of a single-file run: tests/differential/compare.sh does, and this is the quick companion for
# large counts.
#
# Usage: tests/differential/compare_archive.sh REF_CLI NEW_CLI [--count N] [--header-lines N] [--carrier-mails N] [--blank-runs N] [--seed S] [--work DIR]
#   --count N   generated mails (default 5000)      --seed S   their seed (default 1)
#   --header-lines N  generated mails of hostile header lines (gen_header_lines.py; default 2000)
#   --carrier-mails N  generated mails from phone carriers' senders (gen_carrier_mails.py; default 1000)
#   --blank-runs N  generated mails of long blank runs before base64 "." lines (gen_blank_runs.py; default 40)
#   --work DIR  where the inputs and results go (default: a temporary folder, removed at the end)
# Inputs: the fixtures, the fuzz corpora, the benchmark mails (bench/gen_mails.py, the moderate
# ones), the generated mails, (gen_utf7_mails.py) mails with UTF-7 bodies, one for every eight, the
# mails of hostile header lines, the carrier mails and the blank-run mails. Modes: plain, hide-off,
# paste, utf8, charset-euc-jp.
# Exit status: 0 no differences, 1 differences, 2 a usage error.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
[ $# -ge 2 ] || { sed -n '/^# Usage:/,/^# Exit status/p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }
ref=$(realpath "$1") new=$(realpath "$2")
shift 2
count=5000 header_lines=2000 carrier_mails=1000 blank_runs=40 seed=1 work=""
while [ $# -gt 0 ]; do
  case $1 in
    --count) count=$2; shift 2 ;;
    --header-lines) header_lines=$2; shift 2 ;;
    --carrier-mails) carrier_mails=$2; shift 2 ;;
    --blank-runs) blank_runs=$2; shift 2 ;;
    --seed) seed=$2; shift 2 ;;
    --work) work=$2; shift 2 ;;
    *) echo "compare_archive.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
if [ -z "$work" ]; then
  work=$(mktemp -d "${TMPDIR:-/tmp}/plumeread-archive-diff.XXXXXX")
  trap 'rm -rf "$work"' EXIT
fi
mkdir -p "$work/in/fixtures" "$work/in/fuzz" "$work/in/bench" "$work/in/generated" "$work/in/header-lines" "$work/in/generated-utf7" "$work/in/carrier" "$work/in/blank-runs"

cd "$root"
cp tests/data/* "$work/in/fixtures/"
for d in fuzz/corpus/*/; do
  mkdir -p "$work/in/fuzz/$(basename "$d")"
  cp "$d"* "$work/in/fuzz/$(basename "$d")/"
done
python3 bench/gen_mails.py --out "$work/in/bench" small c d a10 b10 e10 h-words-half h-header-half h-boundaries-half >/dev/null
rm -f "$work/in/bench/"*.json
[ "$count" -gt 0 ] && python3 "$here/gen_mails.py" --seed "$seed" --count "$count" --out "$work/in/generated" >/dev/null
[ "$header_lines" -gt 0 ] && python3 "$here/gen_header_lines.py" --seed "$seed" --count "$header_lines" --out "$work/in/header-lines" 2>/dev/null
# UTF-7 bodies, which the generated mails hold only now and then: one for every eight, at least 100.
utf7_count=$(( count / 8 > 100 ? count / 8 : 100 ))
[ "$count" -gt 0 ] && python3 "$here/gen_utf7_mails.py" --seed "$seed" --count "$utf7_count" --out "$work/in/generated-utf7" >/dev/null
[ "$carrier_mails" -gt 0 ] && python3 "$here/gen_carrier_mails.py" --seed "$seed" --count "$carrier_mails" --out "$work/in/carrier" 2>/dev/null
[ "$blank_runs" -gt 0 ] && python3 "$here/gen_blank_runs.py" --seed "$seed" --count "$blank_runs" --out "$work/in/blank-runs" 2>/dev/null

declare -A options=([plain]="" [hide-off]="--hide-file-code=off" [paste]="--paste" [utf8]="" [charset-euc-jp]="--charset=euc-jp")
status=0
inputs=$(find "$work/in" -type f | wc -l)
for mode in plain hide-off paste utf8 charset-euc-jp; do
  encoding=--encoding=sjis
  [ "$mode" = utf8 ] && encoding=--encoding=utf8
  for side in ref new; do
    cli=$ref
    [ "$side" = new ] && cli=$new
    # shellcheck disable=SC2086  # the mode's options are words
    "$cli" ${options[$mode]} "$encoding" -q -o "$work/$side/$mode" "$work/in" 2>"$work/$side.$mode.log" || true
    sort -o "$work/$side.$mode.log" "$work/$side.$mode.log"
  done
  results=$(find "$work/new/$mode" -type f | wc -l)
  if diff -r -q "$work/ref/$mode" "$work/new/$mode" >"$work/diff.$mode" &&
     cmp -s "$work/ref.$mode.log" "$work/new.$mode.log"; then
    echo "$mode: no difference ($inputs inputs, $results results, $(wc -l <"$work/new.$mode.log") taken for no mail)"
  else
    echo "$mode: DIFFERENCES (see $work/diff.$mode and the logs $work/{ref,new}.$mode.log)"
    status=1
  fi
done
exit $status
