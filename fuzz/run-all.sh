#!/usr/bin/env bash
# Builds the fuzz preset and runs every fuzz target (or the ones named) for SECONDS each, one after
# the other, starting from the seed corpus in fuzz/corpus/<target>/. New inputs go to
# build/fuzz/corpus/<target>/, crash inputs to build/fuzz/artifacts/<target>/; the exit status is 1
# when any target found a crash, a leak, a time-out (10 s for one input) or ran out of memory.
#
# Usage: fuzz/run-all.sh SECONDS [TARGET ...]     e.g. fuzz/run-all.sh 60
set -euo pipefail

if [ $# -lt 1 ] || ! [[ $1 =~ ^[0-9]+$ ]]; then
  echo "usage: $0 SECONDS [TARGET ...]" >&2
  exit 2
fi
seconds=$1
shift
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc 2>/dev/null || echo 2)"

build=build/fuzz
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in "$build"/fuzz/*_fuzz; do [ -x "$f" ] && targets+=("$(basename "${f%_fuzz}")"); done
fi

failed=()
for t in "${targets[@]}"; do
  exe="$build/fuzz/${t}_fuzz"
  [ -x "$exe" ] || { echo "run-all: no fuzz target $t" >&2; failed+=("$t (missing)"); continue; }
  mkdir -p "$build/corpus/$t" "$build/artifacts/$t"
  echo "=== $t: $seconds s"
  if ! "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$build/artifacts/$t/" "$build/corpus/$t" "fuzz/corpus/$t" \
      > "$build/artifacts/$t/log" 2>&1; then
    failed+=("$t")
    tail -n 40 "$build/artifacts/$t/log"
    repro=()
    for f in "$build/artifacts/$t"/*; do if [ "$(basename "$f")" != log ]; then repro+=("$f"); fi; done
    echo "run-all: $t failed; reproducer(s): ${repro[*]}"
  else
    grep -E '^stat::number_of_executed_units|^Done' "$build/artifacts/$t/log" | tr '\n' ' '
    echo
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "run-all: FAILED: ${failed[*]}"
  exit 1
fi
echo "run-all: every target ran $seconds s without a finding"
