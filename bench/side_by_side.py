#!/usr/bin/env python3
"""Runs plumeread-cli and its peers on the mails side by side and writes the measurements as TSV.

Mails are measured in groups. A main mail is a group of its own, timed for plumeread-cli (Hide File
Code on and off) and every peer; a scaling group (the same kind of mail at 10, 20 and 40 MB) is timed
for plumeread-cli only, all sizes in the same rounds, so that the ratio between two sizes is taken
round by round from runs seconds apart. For each group: one warm-up run of every (mail, tool) under
GNU time (its %M is the peak memory quoted) whose output is kept and checked for the mail's markers,
then RUNS timed rounds that go round-robin over every (mail, tool), so that a drift in the machine's
speed hits them all alike. A timed run starts the command directly (posix_spawn) and measures the wall
time from the spawn to wait4's return, so no shell or timer process sits in the figure, and the
processor time (user + system) that wait4 reports.

Usage: side_by_side.py --cli PATH --gmime-peer PATH --out DIR [--runs N] [--scale M1,M2,M3 ...] MAIL...
(called by compare.sh, which builds the peer and generates the mails first)
"""
import argparse
import os
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
CLI_TOOLS = ["cli-on", "cli-off"]
UNICODE_TOOL = "cli-utf8"   # the Unicode result, timed beside the Shift_JIS result on the main mails
PEERS = ["nkf", "gmime", "mshow", "python"]


def tool_commands(args):
    return {
        "cli-on": [args.cli, "--hide-file-code=on"],
        "cli-off": [args.cli, "--hide-file-code=off"],
        "cli-utf8": [args.cli, "--encoding=utf8"],
        "nkf": ["nkf", "-m", "-s"],
        "gmime": [args.gmime_peer],
        "mshow": ["mshow"],
        "python": [sys.executable, os.path.join(HERE, "peers", "python_email_peer.py")],
    }


ENCODING = {"mshow": "utf-8", "cli-utf8": "utf-8"}   # mshow writes the locale's code (UTF-8); the Unicode result is UTF-8; every other tool cp932


def spawn_and_wait(argv, out_path, err_path):
    actions = [
        (os.POSIX_SPAWN_OPEN, 0, "/dev/null", os.O_RDONLY, 0),
        (os.POSIX_SPAWN_OPEN, 1, out_path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644),
        (os.POSIX_SPAWN_OPEN, 2, err_path, os.O_WRONLY | os.O_CREAT | os.O_APPEND, 0o644),
    ]
    t0 = time.perf_counter()
    pid = os.posix_spawnp(argv[0], argv, os.environ, file_actions=actions)
    _, status, usage = os.wait4(pid, 0)
    wall = time.perf_counter() - t0
    return wall, usage.ru_utime + usage.ru_stime, os.waitstatus_to_exitcode(status)


def measure_group(name, mails, tools, args, commands, work, err, res):
    paths = {m: os.path.join(args.out, m + ".eml") for m in mails}
    pairs = [(m, t) for m in mails for t in tools]
    print("side_by_side: %s: %s x %s" % (name, " ".join(mails), " ".join(tools)), file=sys.stderr)

    status, peak, code = {}, {}, {}
    for m, t in pairs:   # warm-up under GNU time; output kept for the marker check
        outfile = os.path.join(work, "%s.%s.out" % (m, t))
        memfile = os.path.join(work, "mem")
        argv = ["/usr/bin/time", "-f", "%M", "-o", memfile] + commands[t] + [paths[m]]
        _, _, code[m, t] = spawn_and_wait(argv, outfile, err)
        with open(memfile) as f:
            peak[m, t] = f.read().strip().splitlines()[-1]
        check = subprocess.run([sys.executable, os.path.join(HERE, "check_markers.py"),
                                os.path.join(args.out, m + ".markers.json"), outfile,
                                ENCODING.get(t, "cp932")], capture_output=True, text=True)
        status[m, t] = check.stdout.strip() or check.stderr.strip()

    walls = {p: [] for p in pairs}
    cpus = {p: [] for p in pairs}
    for _ in range(args.runs):
        for m, t in pairs:
            wall, cpu, _ = spawn_and_wait(commands[t] + [paths[m]], "/dev/null", err)
            walls[m, t].append(wall)
            cpus[m, t].append(cpu)
    for m, t in pairs:
        res.write("%s\t%s\t%s\t%d\t%s\t%.6f\t%.6f\t%s\t%d\t%s\t%s\n" % (
            name, m, t, os.path.getsize(paths[m]), status[m, t], statistics.median(walls[m, t]),
            statistics.median(cpus[m, t]), peak[m, t], code[m, t],
            ",".join("%.4f" % w for w in walls[m, t]), ",".join("%.4f" % c for c in cpus[m, t])))
    res.flush()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--cli", required=True)
    ap.add_argument("--gmime-peer", required=True)
    ap.add_argument("--out", required=True, help="folder of the mails; results go to OUT/compare")
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--scale", action="append", default=[], help="a scaling group: mails, comma-separated")
    ap.add_argument("mails", nargs="+")
    args = ap.parse_args()

    commands = tool_commands(args)
    work = os.path.join(args.out, "compare")
    os.makedirs(work, exist_ok=True)
    err = os.path.join(work, "stderr.log")
    open(err, "w").close()
    results = os.path.join(work, "results.tsv")
    with open(results, "w") as res:
        res.write("group\tmail\ttool\tbytes\tmarkers\twall_s\tcpu_s\tpeak_kb\texit\twall_all\tcpu_all\n")
        for mail in args.mails:
            measure_group(mail, [mail], CLI_TOOLS + [UNICODE_TOOL] + PEERS, args, commands, work, err, res)
        for group in args.scale:
            mails = group.split(",")
            measure_group("scale-" + mails[0].rstrip("0123456789"), mails, CLI_TOOLS, args, commands, work, err, res)
    print(results)


if __name__ == "__main__":
    main()
