#!/usr/bin/env bash
# Times `python3 -m plumeread.cluster` with a LocalCluster of 2 workers (threads, the default, and
# processes) against `plumeread-cli -j 2` on the archive benchmark's mails (bench/gen_archive.py), a
# Maildir and the same mails as one mbox, and prints the ratio of their rates (the target: the cluster
# at 0.7x or better).
# Each cluster run is timed twice: the whole command, the LocalCluster's start and stop included, and the
# run itself as its summary line gives it. Keeps the report in bench/out/cluster-report.md.
#
# Usage: bench/cluster_bench.sh [--count N] [--rounds R] [--build DIR]
#   --count N    mails in the generated archive (default 20000)
#   --rounds R   rounds of each run, taken in turn; medians are quoted (default 3)
#   --build DIR  the build folder with cli/plumeread-cli and python/plumeread (default build/release)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
count=20000
rounds=3
build="$root/build/release"
while [ $# -gt 0 ]; do
  case $1 in
    --count) count=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --build) build=$(cd "$2" && pwd); shift 2 ;;
    -h|--help) sed -n '2,12p' "$0"; exit 0 ;;
    *) echo "cluster_bench.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
cli="$build/cli/plumeread-cli"
[ -x "$cli" ] && [ -d "$build/python/plumeread" ] || { echo "cluster_bench.sh: build $build first" >&2; exit 1; }
python=/usr/bin/python3   # Debian's, which sees python3-distributed
export PYTHONPATH="$build/python" PYTHONDONTWRITEBYTECODE=1

out="$here/out"
work="$out/cluster"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
echo "cluster_bench.sh: generating $count mails" >&2
"$python" "$here/gen_archive.py" --maildir "$work/Maildir" --mbox "$work/archive.mbox" --count "$count"
bytes=$(du -sb --apparent-size "$work/Maildir" | cut -f1)
find "$work/Maildir" -type f -print0 | xargs -0 cat >/dev/null
cat "$work/archive.mbox" >/dev/null

now() { date +%s.%N; }
declare -A times
# run NAME COMMAND...: times the command once; a cluster run's own time comes from its summary line.
run() {
  local name=$1 t0 t1; shift
  rm -rf "$work/results"
  echo "cluster_bench.sh: $name" >&2
  t0=$(now)
  "$@" 2>"$work/err" >/dev/null
  t1=$(now)
  times[$name]+="$(echo "$t1 - $t0" | bc -l) "
  if grep -q '^plumeread.cluster: ' "$work/err"; then
    times["$name, the run itself"]+="$(sed -nE 's/^plumeread\.cluster: .*\(([0-9.]+) s, .*/\1/p' "$work/err") "
  fi
  [ "$(find "$work/results" -type f | wc -l)" -eq "$count" ] || { echo "cluster_bench.sh: $name wrote a wrong number of results" >&2; exit 1; }
}
for _ in $(seq "$rounds"); do
  for input in Maildir archive.mbox; do
    run "plumeread-cli -j 2, $input" "$cli" -j 2 -q -o "$work/results" "$work/$input"
    run "plumeread.cluster, 2 local workers, $input" "$python" -m plumeread.cluster --workers 2 -o "$work/results" "$work/$input"
    run "plumeread.cluster, 2 local worker processes, $input" "$python" -m plumeread.cluster --workers 2 --processes \
      -o "$work/results" "$work/$input"
  done
done

median() { tr ' ' '\n' <<<"${times[$1]}" | grep . | sort -n | sed -n "$(( (rounds + 1) / 2 ))p"; }
report="$out/cluster-report.md"
{
  echo "# plumeread.cluster against plumeread-cli -j 2"
  echo
  echo "$count mails, $bytes bytes (bench/gen_archive.py); $(nproc) cores; load before: $(cut -d' ' -f1-3 /proc/loadavg); medians of $rounds rounds."
  echo
  echo "| run | seconds | mails/s | vs plumeread-cli -j 2 |"
  echo "|---|---:|---:|---:|"
  for input in Maildir archive.mbox; do
    base=$(median "plumeread-cli -j 2, $input")
    for name in "plumeread-cli -j 2, $input" "plumeread.cluster, 2 local workers, $input" \
      "plumeread.cluster, 2 local workers, $input, the run itself" "plumeread.cluster, 2 local worker processes, $input" \
      "plumeread.cluster, 2 local worker processes, $input, the run itself"; do
      s=$(median "$name")
      printf '| %s | %.2f | %.0f | %.2fx |\n' "$name" "$s" "$(echo "$count / $s" | bc -l)" "$(echo "$base / $s" | bc -l)"
    done
  done
} | tee "$report"
