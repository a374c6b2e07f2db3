#!/usr/bin/env bash
# The mails one core decodes per second, measured on generated mails of 2 to 50 KB: once with one
# plumeread-cli process per mail, once with one process over the whole folder (-j 1) when the tool
# takes several inputs. The figure is CPU time (user + system of every process), which a busy
# machine disturbs far less than wall time; the wall time is printed beside it.
#
# Usage: bench/per_core_rate.sh [--cli PATH] [--count N]
#   --cli PATH  the command-line tool (default build/release/cli/plumeread-cli)
#   --count N   mails generated before the 2-50 KB ones are picked (default 4000, giving about 2,000)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
cli="$root/build/release/cli/plumeread-cli"
count=4000
while [ $# -gt 0 ]; do
  case $1 in
    --cli) cli=$(realpath "$2"); shift 2 ;;
    --count) count=$2; shift 2 ;;
    *) echo "per_core_rate: unknown argument $1" >&2; exit 2 ;;
  esac
done
work="$here/out/per-core"
mkdir -p "$work"

# The differential generator's mails (every recipe: single, multipart, forward, header-heavy, pasted,
# damaged), those of 2,000 to 50,000 bytes that are mail at all.
if [ ! -d "$work/set" ]; then
  python3 "$root/tests/differential/gen_mails.py" --seed archive --count "$count" --out "$work/all" >/dev/null
  python3 - "$work/all" "$work/set" <<'PY'
import os, shutil, sys
source, target = sys.argv[1], sys.argv[2]
os.makedirs(target)
for name in sorted(os.listdir(source)):
    size = os.path.getsize(os.path.join(source, name))
    if 2000 <= size <= 50000 and "-not-mail" not in name:
        shutil.copy(os.path.join(source, name), os.path.join(target, name))
PY
fi
mails=$(find "$work/set" -type f | wc -l)
bytes=$(find "$work/set" -type f -printf '%s\n' | awk '{s += $1} END {print s}')
echo "mails: $mails, $(awk -v b="$bytes" -v n="$mails" 'BEGIN {printf "%.1f MB, mean %.1f KB", b / 1e6, b / n / 1e3}')"
echo "tool: $cli ($("$cli" --version))"

# Runs a command and prints "wall cpu" in seconds; cpu counts every process it waited for.
measure() {
  local TIMEFORMAT='%R %U %S'
  { time "$@" >/dev/null 2>&1; true; } 2>&1 | awk '{printf "%.3f %.3f\n", $1, $2 + $3}'
}
report() {  # label, "wall cpu"
  local wall=${2% *} cpu=${2#* }
  awk -v l="$1" -v w="$wall" -v c="$cpu" -v n="$mails" -v b="$bytes" 'BEGIN {
    printf "%-40s wall %7.2f s  cpu %7.2f s  per core: %7.0f mails/s  %6.1f MB/s  %.2f ms/mail\n",
           l, w, c, n / c, b / 1e6 / c, c / n * 1e3 }'
}

list="$work/list"
find "$work/set" -type f -print0 | sort -z >"$list"
# Warm the page cache and the loader first.
xargs -0 -n 1 "$cli" <"$list" >/dev/null 2>&1 || true

report "one process per mail (xargs -n 1)" "$(measure sh -c 'xargs -0 -n 1 "$0" <"$1"' "$cli" "$list")"
if "$cli" --help 2>&1 | grep -q -- '--jobs'; then
  out="$work/results"
  rm -rf "$out"
  report "one process, -j 1, the folder" "$(measure "$cli" -q -j 1 -o "$out" "$work/set")"
  rm -rf "$out"
else
  echo "(this plumeread-cli takes one input: no single-process figure)"
fi
