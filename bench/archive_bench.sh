#!/usr/bin/env bash
# Times plumeread-cli over a whole archive against the peers of compare.sh run once per mail, and
# against one Python process looping over the folder; measures the peak memory of a large mbox.
# Prints a report (mails/s, MB/s, ratios) and keeps it in bench/out/archive-report.md.
#
# Usage: bench/archive_bench.sh [--count N] [--rounds R] [--peer-sample N] [--python-sample N] [--mbox-gb G] [--cli PATH] [--keep]
#   --count N          mails in the generated archive (default 50000)
#   --rounds R         rounds of plumeread-cli and the Python loop, taken in turn so that a change in the
#                      shared machine's load hits them alike; medians are quoted (default 3)
#   --peer-sample N    the per-mail GMime and mshow peers run on the first N mails (by name) only, as
#                      a process per mail takes long (default 5000; 0: all)
#   --python-sample N  the same for the per-mail Python peer, which starts an interpreter per mail
#                      (default 1000; 0: all)
#   --mbox-gb G        also decode a generated mbox of G GB under GNU time for its peak memory (default 0: no)
#   --cli PATH         the command-line tool (default build/release/cli/plumeread-cli)
#   --keep             keep the generated archive in bench/out/archive (it is large)
#
# Every tool gets 2 processes or workers: plumeread-cli -j 2, the per-mail peers through xargs -P 2.
# The archive is read once before the runs, so every tool finds it in the page cache. The per-mail
# peers write to /dev/null; plumeread-cli and the Python loop write one result file per mail.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
count=50000
rounds=3
peer_sample=5000
python_sample=1000
mbox_gb=0
cli="$root/build/release/cli/plumeread-cli"
keep=0
args="$*"
while [ $# -gt 0 ]; do
  case $1 in
    --count) count=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --peer-sample) peer_sample=$2; shift 2 ;;
    --python-sample) python_sample=$2; shift 2 ;;
    --mbox-gb) mbox_gb=$2; shift 2 ;;
    --cli) cli=$2; shift 2 ;;
    --keep) keep=1; shift ;;
    -h|--help) sed -n '2,22p' "$0"; exit 0 ;;
    *) echo "archive_bench.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done

out="$here/out"
work="$out/archive"
maildir="$work/Maildir"
mbox="$work/archive.mbox"
results="$work/results"
mkdir -p "$work" "$out/compare"
if [ "$keep" = 0 ]; then trap 'rm -rf "$work"' EXIT; fi

gmime_peer="$out/compare/gmime_peer"
if [ ! -x "$gmime_peer" ] || [ "$here/peers/gmime_peer.c" -nt "$gmime_peer" ]; then
  # shellcheck disable=SC2046
  cc -O2 -o "$gmime_peer" "$here/peers/gmime_peer.c" $(pkg-config --cflags --libs gmime-3.0)
fi
[ -x "$cli" ] || { echo "archive_bench.sh: $cli not found; build it first" >&2; exit 1; }

if [ ! -f "$work/count" ] || [ "$(cat "$work/count")" != "$count" ]; then
  rm -rf "$maildir" "$mbox"
  echo "archive_bench.sh: generating $count mails" >&2
  python3 "$here/gen_archive.py" --maildir "$maildir" --mbox "$mbox" --count "$count"
  echo "$count" >"$work/count"
fi
mails=$(find "$maildir" -type f | wc -l)
bytes=$(du -sb --apparent-size "$maildir" | cut -f1)
find "$maildir" -type f -print0 | xargs -0 cat >/dev/null
cat "$mbox" >/dev/null

rows=()
load=$(cut -d' ' -f1-3 /proc/loadavg)
now() { date +%s.%N; }
# run NAME MAILS BYTES COMMAND...: times the command once, adds a row.
run() {
  local name=$1 n=$2 b=$3; shift 3
  rm -rf "$results"
  echo "archive_bench.sh: $name" >&2
  local t0 t1
  t0=$(now)
  "$@" >/dev/null
  t1=$(now)
  rows+=("$name|$n|$b|$(echo "$t1 - $t0" | bc -l)")
}
# median NAME: the row of NAME with the median time, all its times after it
median() {
  local times
  times=$(for row in "${rows[@]}"; do IFS='|' read -r name n b s <<<"$row"; [ "$name" = "$1" ] && echo "$s"; done | sort -n)
  local mid
  mid=$(echo "$times" | sed -n "$(( ($(echo "$times" | wc -l) + 1) / 2 ))p")
  for row in "${rows[@]}"; do
    IFS='|' read -r name n b s <<<"$row"
    if [ "$name" = "$1" ] && [ "$s" = "$mid" ]; then echo "$name|$n|$b|$s|$(echo "$times" | xargs printf '%.1f ' | sed 's/ $//')"; return; fi
  done
}
# The first N mails by name (the generator mixes the kinds all through), their count and bytes.
find "$maildir" -type f | sort >"$work/all.list"
sample() {  # sample N NAME: writes the list NAME, prints "mails bytes"
  local list="$work/$2.list"
  if [ "$1" = 0 ]; then cp "$work/all.list" "$list"; else sed -n "1,$1p" "$work/all.list" >"$list"; fi
  echo "$(wc -l <"$list") $(tr '\n' '\0' <"$list" | du -cb --apparent-size --files0-from=- | tail -n 1 | cut -f1)"
}
read -r peer_mails peer_bytes < <(sample "$peer_sample" peers)
read -r python_mails python_bytes < <(sample "$python_sample" python)
python=$(python3 -c 'import sys; print(sys.executable)')   # the interpreter itself, not a version manager's shim
per_mail() {  # per_mail LIST COMMAND...: the command once per mail of the list, two at a time
  local list=$1; shift
  tr '\n' '\0' <"$list" | xargs -0 -n 1 -P 2 "$@"
}

for _ in $(seq "$rounds"); do
  run "plumeread-cli -j 2, Maildir" "$mails" "$bytes" "$cli" -j 2 -q -o "$results" "$maildir"
  run "plumeread-cli -j 2, mbox" "$mails" "$bytes" "$cli" -j 2 -q -o "$results" "$mbox"
  run "Python email loop, one process" "$mails" "$bytes" "$python" "$here/peers/python_email_loop.py" "$maildir" "$results"
done
run "GMime 3 peer (C), xargs -P 2" "$peer_mails" "$peer_bytes" per_mail "$work/peers.list" "$gmime_peer"
run "mshow (mblaze), xargs -P 2" "$peer_mails" "$peer_bytes" per_mail "$work/peers.list" mshow
run "Python email peer, xargs -P 2" "$python_mails" "$python_bytes" per_mail "$work/python.list" "$python" "$here/peers/python_email_peer.py"
rm -rf "$results"
summary=()
for name in "plumeread-cli -j 2, Maildir" "plumeread-cli -j 2, mbox" "GMime 3 peer (C), xargs -P 2" \
  "mshow (mblaze), xargs -P 2" "Python email peer, xargs -P 2" "Python email loop, one process"; do
  summary+=("$(median "$name")")
done

memory=""
if [ "$mbox_gb" != 0 ]; then
  big="$work/big.mbox"
  echo "archive_bench.sh: generating a $mbox_gb GB mbox" >&2
  python3 "$here/gen_archive.py" --mbox "$big" --bytes "$(echo "$mbox_gb * 1000000000" | bc)"
  big_bytes=$(stat -c %s "$big")
  /usr/bin/time -v "$cli" -j 2 -q -o "$results" "$big" 2>"$work/time.txt" || true
  big_mails=$(find "$results" -type f | wc -l)
  peak=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time.txt")
  wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/time.txt")
  memory=$(printf '%s bytes, %s mails: peak resident memory %.1f MB (GNU time -v), wall time %s' \
    "$big_bytes" "$big_mails" "$(echo "$peak / 1024" | bc -l)" "$wall")
  rm -rf "$results" "$big"
fi

{
  echo "Command: bench/archive_bench.sh $args"
  echo "Date: $(date -u '+%Y-%m-%d %H:%M UTC')"
  echo "Machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'), $(nproc) CPUs, $(sed -n 's/^PRETTY_NAME="\(.*\)"$/\1/p' /etc/os-release)"
  echo "Archive: $mails mails, $bytes bytes (mean $((bytes / mails)) bytes); per-mail GMime and mshow on the first $peer_mails, per-mail Python on the first $python_mails"
  echo "Load average before the runs: $load"
  echo
  echo "| tool | mails | s (median) | mails/s | MB/s | every run, s |"
  echo "|---|---|---|---|---|---|"
  best_peer=0
  for row in "${summary[@]}"; do
    IFS='|' read -r name n b s all <<<"$row"
    rate=$(echo "$n / $s" | bc -l)
    printf '| %s | %d | %.1f | %.0f | %.1f | %s |\n' "$name" "$n" "$s" "$rate" "$(echo "$b / $s / 1000000" | bc -l)" "$all"
    case $name in plumeread*) ;; *) best_peer=$(echo "if ($rate > $best_peer) $rate else $best_peer" | bc -l) ;; esac
  done
  echo
  printf 'Fastest peer: %.0f mails/s\n' "$best_peer"
  for row in "${summary[@]:0:2}"; do
    IFS='|' read -r name n _ s _ <<<"$row"
    printf '%s: %.2f x the mails/s of the fastest peer (target: 3)\n' "$name" "$(echo "$n / $s / $best_peer" | bc -l)"
  done
  [ -z "$memory" ] || { echo; echo "Large mbox: $memory"; }
} | tee "$out/archive-report.md"
