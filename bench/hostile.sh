#!/usr/bin/env bash
# Runs plumeread-cli on hostile mails, each at full and at half size, and reports time and peak
# memory: the time should grow linearly (full / half at most 2.5, where a quadratic loop shows about
# 4) and the peak memory stay within 4x the mail's size. A crash, a signal, a non-zero exit status or
# the time limit counts as a failure.
#
# Usage: bench/hostile.sh [-n RUNS] [--cli PATH] [--limit SECONDS] [NAME ...]
#   NAME: h-line (a 200 MB single line), h-boundaries (1,000,000 boundary lines), h-words (100,000
#   encoded words in one header), h-random (a 100 MB base64 body of random bytes), h-header (one part
#   whose header runs to 200,000 lines), h-preamble (200,000 header-like lines before the first
#   boundary); default all. RUNS (default 3) rounds, each running the half-size
#   and the full-size mail back to back; the medians and the median of the rounds' ratios are quoted.
#   Needs GNU time (package "time") and python3; the mails go to bench/out/.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
cli="$root/build/release/cli/plumeread-cli"
runs=3
limit=600
names=()
while [ $# -gt 0 ]; do
  case $1 in
    -n) runs=$2; shift 2 ;;
    --cli) cli=$2; shift 2 ;;
    --limit) limit=$2; shift 2 ;;
    -h|--help) sed -n '2,13p' "$0"; exit 0 ;;
    *) names+=("$1"); shift ;;
  esac
done
[ ${#names[@]} -eq 0 ] && names=(h-line h-boundaries h-words h-random h-header h-preamble)
[ -x "$cli" ] || { echo "hostile.sh: $cli not found; build it first" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "hostile.sh: GNU time missing (apt-get install time)" >&2; exit 1; }

out="$here/out"
work="$out/hostile"
mkdir -p "$work"
all=()
for n in "${names[@]}"; do all+=("$n-half" "$n"); done
python3 "$here/gen_mails.py" --out "$out" "${all[@]}"

# One measurement: prints "seconds peak_kb status" (status: the exit code, or "timeout"/"signal N").
measure() {
  local mode=$1 mail=$2 rc
  set +e
  timeout "$limit" /usr/bin/time -f '%e %M %x' -o "$work/time" "$cli" "--hide-file-code=$mode" "$mail" \
    > "$work/out" 2> "$work/stderr"
  rc=$?
  set -e
  if [ $rc -eq 124 ]; then echo "$limit 0 timeout"; return; fi
  if grep -q 'Command terminated by signal' "$work/time"; then
    echo "$(tail -n 1 "$work/time" | awk '{ print $1, $2 }') signal$(grep -o 'signal [0-9]*' "$work/time" | tr -d 'signal ')"
    return
  fi
  tail -n 1 "$work/time"
}
failures=0
printf '| mail | mode | size MB | half: s | full: s | full / half | peak MB | peak / size | status |\n'
printf '|---|---|---|---|---|---|---|---|---|\n'
for n in "${names[@]}"; do
  for mode in on off; do
    # Half and full size run back to back in each round, so their ratio is taken from runs seconds apart.
    : > "$work/runs"
    for ((r = 0; r < runs; r++)); do
      echo "$(measure "$mode" "$out/$n-half.eml") $(measure "$mode" "$out/$n.eml")" >> "$work/runs"
    done
    size=$(stat -c %s "$out/$n.eml")
    IFS=$'\t' read -r half full ratio v mem size_mb peak_mb < <(awk -v s="$size" '
      function median(a, n,   i, j, t) {
        for (i = 2; i <= n; i++) for (j = i; j > 1 && a[j - 1] > a[j]; j--) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
        return a[int((n + 1) / 2)]
      }
      { h[NR] = $1; f[NR] = $4; r[NR] = ($1 > 0.05) ? $4 / $1 : 0; if ($5 > k) k = $5
        if ($3 != "0") bad = bad " half:" $3
        if ($6 != "0") bad = bad " full:" $6 }
      END {
        ratio = median(r, NR); mem = k * 1024 / s
        v = (bad == "") ? "ok" : "FAILED (" substr(bad, 2) ")"
        if (ratio > 2.5) v = v ", NOT LINEAR"
        if (mem > 4) v = v ", MEMORY OVER 4x"
        printf "%.2f\t%.2f\t%s\t%s\t%.2f\t%.1f\t%.1f\n", median(h, NR), median(f, NR),
          (ratio > 0 ? sprintf("%.2f", ratio) : "n/a (under 0.05 s)"), v, mem, s / 1e6, k / 1024
      }' "$work/runs")
    case $v in ok) ;; *) failures=$((failures + 1)) ;; esac
    printf '| %s | %s | %s | %s | %s | %s | %s | %s | %s |\n' "$n" "$mode" "$size_mb" "$half" "$full" "$ratio" \
      "$peak_mb" "$mem" "$v"
  done
done
echo
if [ $failures -eq 0 ]; then echo "hostile.sh: every case linear, within 4x memory, no failure"; else echo "hostile.sh: $failures case(s) failed"; fi
exit $((failures > 0))
