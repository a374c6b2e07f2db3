#!/usr/bin/env python3
"""Times two commands run by run, for a before and after: each round runs both (in turns, the first
one first in odd rounds), and the figure is the median of the rounds' time ratios, so that a drift in
the machine's speed hits both alike. A run starts the command directly (no shell) with its output
thrown away, and is timed from the start to wait4's return.

Usage: paired.py [-n ROUNDS] --before 'REF_CLI ARGS' --after 'NEW_CLI ARGS'
Prints each command's median wall time and the median of after/before over the rounds.
"""
import argparse
import os
import shlex
import statistics
import sys
import time


def run_once(argv):
    devnull = os.open(os.devnull, os.O_WRONLY)
    try:
        start = time.perf_counter()
        pid = os.posix_spawnp(argv[0], argv, os.environ, file_actions=[(os.POSIX_SPAWN_DUP2, devnull, 1)])
        _, status, _ = os.wait4(pid, 0)
        elapsed = time.perf_counter() - start
    finally:
        os.close(devnull)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("paired.py: %s ended with status %d" % (shlex.join(argv), os.waitstatus_to_exitcode(status)))
    return elapsed


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("-n", type=int, default=21, help="rounds (default 21)")
    parser.add_argument("--before", required=True, help="the reference command, as one shell word")
    parser.add_argument("--after", required=True, help="the command measured against it")
    args = parser.parse_args()
    before, after = shlex.split(args.before), shlex.split(args.after)
    run_once(before), run_once(after)  # warm the page cache for both
    times_before, times_after, ratios = [], [], []
    for round_ in range(args.n):
        if round_ % 2 == 0:
            b, a = run_once(before), run_once(after)
        else:
            a, b = run_once(after), run_once(before)
        times_before.append(b)
        times_after.append(a)
        ratios.append(a / b)
    print("before: median %.4f s (%s)" % (statistics.median(times_before), args.before))
    print("after:  median %.4f s (%s)" % (statistics.median(times_after), args.after))
    print("after/before: median %.3f over %d rounds (min %.3f, max %.3f)" % (
        statistics.median(ratios), args.n, min(ratios), max(ratios)))


if __name__ == "__main__":
    main()
