#!/usr/bin/env bash
# Times the whole plumeread-cli process against the tools a user would pick instead, side by side in
# one run, on large generated mails; checks every tool's output for the mails' marker sentences; prints
# a report (throughput, ratios, peak memory, targets) and keeps it in bench/out/compare-report.md.
#
# Usage: bench/compare.sh [-n RUNS] [--cli PATH] [--quick] [--no-setup]
#   -n RUNS     timed runs of each command per mail, after one warm-up run (default 5); medians are quoted
#   --cli PATH  the command-line tool (default build/release/cli/plumeread-cli)
#   --quick     the main mails only, without the 10/20/40 MB scaling set
#   --no-setup  do not install missing Debian packages
#
# Peers: "nkf -m -s"; a small C program on GMime 3 (bench/peers/gmime_peer.c); "mshow" from mblaze;
# a Python script on the standard email package (bench/peers/python_email_peer.py). side_by_side.py
# does the runs: wall time from spawn to exit of each process, peak memory from GNU time's %M, runs
# round-robin over the tools so that a drift in the machine's speed hits them all alike.
set -euo pipefail

args="$*"
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
runs=5
cli="$root/build/release/cli/plumeread-cli"
quick=0
setup=1
while [ $# -gt 0 ]; do
  case $1 in
    -n) runs=$2; shift 2 ;;
    --cli) cli=$2; shift 2 ;;
    --quick) quick=1; shift ;;
    --no-setup) setup=0; shift ;;
    -h|--help) sed -n '2,16p' "$0"; exit 0 ;;
    *) echo "compare.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done

out="$here/out"
work="$out/compare"
mkdir -p "$work"

# --- Set-up: the peers' Debian packages, installed only when missing. ---
if [ "$setup" = 1 ]; then
  missing=()
  for p in nkf mblaze libgmime-3.0-dev pkg-config time gcc python3; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    echo "compare.sh: installing ${missing[*]}" >&2
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  fi
fi

if [ ! -x "$cli" ]; then
  echo "compare.sh: $cli not found; build it first: cmake --preset default && cmake --build --preset default" >&2
  exit 1
fi
gmime_peer="$work/gmime_peer"
if [ ! -x "$gmime_peer" ] || [ "$here/peers/gmime_peer.c" -nt "$gmime_peer" ]; then
  # shellcheck disable=SC2046
  cc -O2 -o "$gmime_peer" "$here/peers/gmime_peer.c" $(pkg-config --cflags --libs gmime-3.0)
fi

# --- The mails. ---
main_mails=(a20 b20 c d e10 small)
scale_groups=("a10,a20,a40" "b10,b20,b40" "e10,e20,e40")
mails=("${main_mails[@]}")
scale_args=()
if [ "$quick" = 0 ]; then
  mails+=(a10 a40 b10 b40 e20 e40)
  for g in "${scale_groups[@]}"; do scale_args+=(--scale "$g"); done
fi
python3 "$here/gen_mails.py" --out "$out" "${mails[@]}"

# --- Side by side: warm-up + marker check, then timed round-robin runs. ---
results=$(python3 "$here/side_by_side.py" --cli "$cli" --gmime-peer "$gmime_peer" --out "$out" --runs "$runs" \
  "${scale_args[@]}" "${main_mails[@]}")

{
  echo "Command: bench/compare.sh $args  (runs per tool and mail: $runs, after one warm-up)"
  echo "Date: $(date -u '+%Y-%m-%d %H:%M UTC')"
  echo "Machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'), $(nproc) CPUs, $(awk '/MemTotal/ { printf "%.0f GB", $2 / 1048576 }' /proc/meminfo), $(sed -n 's/^PRETTY_NAME="\(.*\)"$/\1/p' /etc/os-release), kernel $(uname -r)"
  echo "Peers: nkf $(nkf --version | head -n 1 | awk '{ print $5 }'), GMime $(pkg-config --modversion gmime-3.0), mblaze $(dpkg-query -W -f='${Version}' mblaze), Python $(python3 -c 'import platform; print(platform.python_version())')"
  echo
  python3 "$here/report.py" "$results"
} | tee "$out/compare-report.md"
