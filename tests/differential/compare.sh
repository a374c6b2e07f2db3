#!/usr/bin/env bash
# The differential guard: runs a reference plumeread-cli and a new one on the test fixtures, the fuzz
# corpora, the benchmark mails (when there are any), N generated mails and N/8 (at least 100) mails
# with UTF-7 bodies (gen_utf7_mails.py), each in three modes (FILE,
# --hide-file-code=off FILE, --paste FILE; a sample also with --utf8 and with --at-correction=off), and
# compares exit codes and output bytes. Every rewrite of the core is checked against the build it
# replaces this way. tests/differential/compare_archive.sh is its quick companion for large counts.
#
# Usage: tests/differential/compare.sh REF_CLI NEW_CLI [options]
#   --count N       generated mails (default 5000; 0 for none)
#   --header-lines N  generated mails of hostile header lines (gen_header_lines.py; default 1000; 0 for none)
#   --carrier-mails N  generated mails from phone carriers' senders (gen_carrier_mails.py; default 500; 0 for none)
#   --blank-runs N  generated mails of long blank runs before base64 "." lines (gen_blank_runs.py; default 40; 0 for none)
#   --seed S        seed of the generated mails (default 1); the same seed gives the same mails
#   --jobs J        runs in parallel (default: the number of processors)
#   --allow FILE    inputs whose differences are known and explained: reported apart, do not fail
#                   (a shell pattern a line, optionally followed by modes; "#" starts the explanation);
#                   may be given several times
#   --bench         generate a set of benchmark mails into a temporary folder (bench/gen_mails.py);
#                   without it the ones in bench/out/mails or bench/out are used when present
#   --modes LIST    comma-separated modes for every input (default plain,hide-off,paste; also
#                   paste-at-off, hide-off-paste, utf8, charset-euc-jp)
#   --extra-modes LIST  modes for the fixtures, corpora, bench mails and every tenth generated mail
#                   (default utf8,paste-at-off; "" for none)
#   --mails DIR     write the generated mails to DIR and keep them (default: a temporary folder)
#   --report FILE   the full report (default build/differential/report.txt)
#   --show N        differences printed in full (default 10; the report has all)
#   --timeout S     seconds one run may take before it counts as hung (default 120)
#
# Exit status: 0 no differences (outside the allow list), 1 differences, 2 a usage error.
# The summary also says how many generated mails each tool judged "not a mail" (exit 1): most should be
# mails, or the generator no longer makes what the decoder takes for one.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)

usage() { sed -n '/^# Usage:/,/^# Exit status/p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }

[ $# -ge 2 ] || usage
case $1 in -h|--help) usage ;; esac
ref=$1 new=$2
shift 2
count=5000 header_lines=1000 carrier_mails=500 blank_runs=40 seed=1 jobs=$(nproc 2>/dev/null || echo 2) allow=() bench=0 modes="plain,hide-off,paste"
extra_modes="utf8,paste-at-off" mails="" report="$root/build/differential/report.txt" show=10 timeout=120
while [ $# -gt 0 ]; do
  case $1 in --bench|-h|--help) ;; --*) [ $# -ge 2 ] || usage ;; esac
  case $1 in
    --count) count=$2; shift 2 ;;
    --header-lines) header_lines=$2; shift 2 ;;
    --carrier-mails) carrier_mails=$2; shift 2 ;;
    --blank-runs) blank_runs=$2; shift 2 ;;
    --seed) seed=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --allow) allow+=("$2"); shift 2 ;;
    --bench) bench=1; shift ;;
    --modes) modes=$2; shift 2 ;;
    --extra-modes) extra_modes=$2; shift 2 ;;
    --mails) mails=$2; shift 2 ;;
    --report) report=$2; shift 2 ;;
    --show) show=$2; shift 2 ;;
    --timeout) timeout=$2; shift 2 ;;
    -h|--help) usage ;;
    *) echo "compare.sh: unknown argument $1" >&2; usage ;;
  esac
done
for cli in "$ref" "$new"; do
  if [ ! -x "$cli" ] || [ -d "$cli" ]; then
    echo "compare.sh: $cli is not an executable file" >&2
    exit 2
  fi
done
[[ $count =~ ^[0-9]+$ ]] || { echo "compare.sh: --count takes a number" >&2; exit 2; }
[[ $header_lines =~ ^[0-9]+$ ]] || { echo "compare.sh: --header-lines takes a number" >&2; exit 2; }
[[ $carrier_mails =~ ^[0-9]+$ ]] || { echo "compare.sh: --carrier-mails takes a number" >&2; exit 2; }
[[ $blank_runs =~ ^[0-9]+$ ]] || { echo "compare.sh: --blank-runs takes a number" >&2; exit 2; }
allow_args=()
for a in ${allow[@]+"${allow[@]}"}; do
  [ -f "$a" ] || { echo "compare.sh: allow list $a not found" >&2; exit 2; }
  allow_args+=(--allow "$(realpath "$a")")
done
# Paths given relative to where the script was started; it works from the repository's root.
ref=$(realpath "$ref") new=$(realpath "$new") report=$(realpath -m "$report")
[ -z "$mails" ] || mails=$(realpath -m "$mails")

tmp=$(mktemp -d "${TMPDIR:-/tmp}/plumeread-diff.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
list="$tmp/inputs"
: >"$list"

# add GROUP NAME-PREFIX FILE...: one line per regular file, "GROUP TAB PATH TAB NAME".
add() {
  local group=$1 prefix=$2
  shift 2
  local f
  for f in "$@"; do
    [ -f "$f" ] || continue
    printf '%s\t%s\t%s\n' "$group" "$f" "$prefix${f##*/}" >>"$list"
  done
}

cd "$root"
shopt -s nullglob
add fixtures tests/data/ tests/data/*
for d in fuzz/corpus/*/; do
  add fuzz "$d" "$d"*
done

if [ "$bench" = 1 ]; then
  # The moderate ones; the 100 MB+ hostile mails belong to bench/hostile.sh, not here.
  python3 bench/gen_mails.py --out "$tmp/bench" small c d a10 b10 e10 h-words-half h-header-half h-boundaries-half
  add bench bench-generated/ "$tmp/bench"/*.eml
elif [ -d bench/out/mails ]; then
  add bench bench/out/mails/ bench/out/mails/*.eml
elif compgen -G 'bench/out/*.eml' >/dev/null; then
  add bench bench/out/ bench/out/*.eml
fi

if [ "$count" -gt 0 ]; then
  gen=${mails:-$tmp/generated}
  # Only this run's mails are listed, should DIR hold others.
  python3 "$here/gen_mails.py" --seed "$seed" --count "$count" --out "$gen" --print-paths |
    while IFS= read -r f; do printf 'generated\t%s\tgenerated/%s\n' "$f" "${f##*/}"; done >>"$list"
  # UTF-7 bodies, which the generated mails hold only now and then: one for every eight, at least 100.
  utf7_count=$(( count / 8 > 100 ? count / 8 : 100 ))
  python3 "$here/gen_utf7_mails.py" --seed "$seed" --count "$utf7_count" --out "$gen-utf7" --print-paths |
    while IFS= read -r f; do printf 'generated-utf7\t%s\tgenerated-utf7/%s\n' "$f" "${f##*/}"; done >>"$list"
fi

if [ "$header_lines" -gt 0 ]; then
  python3 "$here/gen_header_lines.py" --seed "$seed" --count "$header_lines" --out "$tmp/header-lines" --print-paths |
    while IFS= read -r f; do printf 'header-lines\t%s\theader-lines/%s\n' "$f" "${f##*/}"; done >>"$list"
fi

if [ "$carrier_mails" -gt 0 ]; then
  python3 "$here/gen_carrier_mails.py" --seed "$seed" --count "$carrier_mails" --out "$tmp/carrier" --print-paths 2>/dev/null |
    while IFS= read -r f; do printf 'carrier\t%s\tcarrier/%s\n' "$f" "${f##*/}"; done >>"$list"
fi

if [ "$blank_runs" -gt 0 ]; then
  python3 "$here/gen_blank_runs.py" --seed "$seed" --count "$blank_runs" --out "$tmp/blank-runs" --print-paths 2>/dev/null |
    while IFS= read -r f; do printf 'blank-runs\t%s\tblank-runs/%s\n' "$f" "${f##*/}"; done >>"$list"
fi

set +e
python3 "$here/diff_runs.py" --ref "$ref" --new "$new" --inputs "$list" --modes "$modes" --extra-modes "$extra_modes" --jobs "$jobs" \
  --report "$report" --show "$show" --timeout "$timeout" ${allow_args[@]+"${allow_args[@]}"}
status=$?
set -e
exit $status
