#!/usr/bin/env python3
"""Turns compare.sh's measurements (a TSV file) into the report: one table per mail and the targets.

Usage: report.py RESULTS.tsv
"""
import csv
import statistics
import sys

NAMES = {
    "cli-on": "plumeread-cli --hide-file-code=on",
    "cli-off": "plumeread-cli --hide-file-code=off",
    "cli-utf8": "plumeread-cli --encoding=utf8 (Unicode result)",
    "nkf": "nkf -m -s",
    "gmime": "GMime 3 peer (C)",
    "mshow": "mshow (mblaze)",
    "python": "Python email peer",
}
CLI = ("cli-on", "cli-off")
UNICODE = "cli-utf8"
PEERS = ("nkf", "gmime", "mshow", "python")
DESCRIPTIONS = {
    "a": "single-part base64 UTF-8 Japanese text",
    "b": "multipart/mixed: ISO-2022-JP 7bit, base64 UTF-8, two base64 attachments (RFC 2047 / RFC 2231 names)",
    "c": "one Subject of 20,000 ISO-2022-JP B words, one per folded line",
    "d": "5,000 small text parts: ISO-2022-JP, UTF-8 base64, Shift_JIS quoted-printable, EUC-JP 8bit",
    "e": "single-part ISO-2022-JP 7bit",
    "s": "small mail (start-up)",
}
MB = 1_000_000


def load(path):
    """Main rows by mail and tool; scaling groups by group, mail and tool."""
    rows, scale = {}, {}
    with open(path, newline="") as f:
        for r in csv.DictReader(f, delimiter="\t"):
            r["bytes"] = int(r["bytes"])
            r["wall_s"] = float(r["wall_s"])
            r["cpu_s"] = float(r["cpu_s"])
            r["peak_kb"] = float(r["peak_kb"])
            r["walls"] = [float(x) for x in r["wall_all"].split(",")]
            r["cpus"] = [float(x) for x in r["cpu_all"].split(",")]
            r["ok"] = r["markers"].startswith("ok") and r["exit"] == "0"
            if r["exit"] != "0":
                r["markers"] += " (exit status %s)" % r["exit"]
            if r["group"].startswith("scale-"):
                scale.setdefault(r["group"], {}).setdefault(r["mail"], {})[r["tool"]] = r
            else:
                rows.setdefault(r["mail"], {})[r["tool"]] = r
    return rows, scale


def round_ratios(big, small, key):
    """The ratio big / small of each round's figures (the runs of one round are seconds apart)."""
    return [b / s for b, s in zip(big[key], small[key]) if s > 0]


def fmt_s(x):
    return "%.3f" % x if x < 10 else "%.1f" % x


def table(mail, tools):
    any_row = next(iter(tools.values()))
    size = any_row["bytes"]
    print("### %s: %.1f MB, %s" % (mail, size / MB, DESCRIPTIONS.get(mail[0], "")))
    print()
    has_cli = [c for c in CLI if c in tools]
    head = ["tool", "output markers", "median s", "median CPU s", "MB/s", "peak MB (GNU time)", "peak / mail size"]
    head += ["time / time of %s" % NAMES[c].replace("plumeread-cli ", "cli ") for c in has_cli]
    print("| " + " | ".join(head) + " |")
    print("|" + "---|" * len(head))
    for t in CLI + (UNICODE,) + PEERS:
        if t not in tools:
            continue
        r = tools[t]
        cells = [NAMES[t], r["markers"], fmt_s(r["wall_s"]), fmt_s(r["cpu_s"]), "%.1f" % (size / MB / r["wall_s"]),
                 "%.1f" % (r["peak_kb"] / 1024), "%.2f" % (r["peak_kb"] * 1024 / size)]
        cells += ["%.2f" % (r["wall_s"] / tools[c]["wall_s"]) for c in has_cli]
        print("| " + " | ".join(cells) + " |")
    print()
    print("Runs (s): " + "; ".join("%s %s" % (t, tools[t]["wall_all"]) for t in CLI + (UNICODE,) + PEERS if t in tools))
    print()


class Targets:
    def __init__(self):
        self.lines = []
        self.missed = 0

    def add(self, ok, text):
        self.lines.append("- %s %s" % ("MET   " if ok else "MISSED", text))
        if not ok:
            self.missed += 1


def main():
    rows, scale = load(sys.argv[1])
    print("## Results per mail")
    print()
    print("Median wall time of the whole process over the timed runs; MB/s = mail size / median time; "
          "median CPU s: user + system time of the process; \"time / time of cli\" is the tool's median wall "
          "time over plumeread-cli's (above 1: plumeread-cli is faster). Output markers: numbered marker sentences found in the tool's output (mshow's output is "
          "UTF-8, every other tool's code page 932); a tool whose markers are MISSING did not do the whole "
          "job and does not count as a peer for the throughput targets.")
    print()
    for mail in rows:
        table(mail, rows[mail])

    t = Targets()
    for mail in rows:
        for c in CLI:
            if c in rows[mail] and not rows[mail][c]["ok"]:
                t.add(False, "%s on %s: output markers %s" % (NAMES[c], mail, rows[mail][c]["markers"]))

    for mail in ("a20", "b20", "e10"):
        if mail not in rows:
            continue
        peers = [(rows[mail][p]["wall_s"], p) for p in PEERS if p in rows[mail] and rows[mail][p]["ok"]]
        if not peers:
            t.add(False, "%s: no peer did the whole job, nothing to compare" % mail)
            continue
        best, who = min(peers)
        for c in CLI:
            r = rows[mail][c]
            ratio = best / r["wall_s"]
            t.add(ratio >= 3 and r["ok"],
                  "%s, %s: %.2fx the throughput of the fastest complete peer (%s, %s s vs %s s); target 3x, "
                  "i.e. at most %s s" % (mail, NAMES[c], ratio, NAMES[who], fmt_s(best), fmt_s(r["wall_s"]),
                                         fmt_s(best / 3)))

    for mail in ("a20", "b20", "c", "d", "e10"):
        if mail not in rows or UNICODE not in rows[mail]:
            continue
        u, s = rows[mail][UNICODE], rows[mail]["cli-on"]
        t.add(u["ok"] and u["wall_s"] <= 1.3 * s["wall_s"],
              "Unicode result %s: %s s vs the Shift_JIS result's %s s = %.2fx (target at most 1.3x)"
              % (mail, fmt_s(u["wall_s"]), fmt_s(s["wall_s"]), u["wall_s"] / s["wall_s"]))

    if "c" in rows and "nkf" in rows["c"]:
        nkf = rows["c"]["nkf"]
        for c in CLI:
            r = rows["c"][c]
            t.add(r["ok"] and r["wall_s"] <= nkf["wall_s"],
                  "c, %s: markers %s, %s s vs nkf %s s (target: every word decoded, time at most nkf's)"
                  % (NAMES[c], r["markers"], fmt_s(r["wall_s"]), fmt_s(nkf["wall_s"])))
    if "d" in rows and "mshow" in rows["d"]:
        ms = rows["d"]["mshow"]
        for c in CLI:
            r = rows["d"][c]
            t.add(r["ok"] and r["wall_s"] <= ms["wall_s"],
                  "d, %s: %s s vs mshow %s s (target: at most mshow's time)"
                  % (NAMES[c], fmt_s(r["wall_s"]), fmt_s(ms["wall_s"])))

    for group in scale.values():
        mails = sorted(group, key=lambda m: group[m][CLI[0]]["bytes"])
        for m1, m2 in zip(mails, mails[1:]):
            for c in CLI:
                small, big = group[m1][c], group[m2][c]
                cpu = statistics.median(round_ratios(big, small, "cpus"))
                wall = statistics.median(round_ratios(big, small, "walls"))
                t.add(cpu <= 2.0, "scaling %s -> %s, %s: processor time x%.2f (wall time x%.2f) for size x%.2f "
                      "(target at most x2)" % (m1, m2, NAMES[c], cpu, wall, big["bytes"] / small["bytes"]))

    # The baseline is the small mail's peak: what the program takes before any mail.
    baseline_kb = rows["small"]["cli-on"]["peak_kb"] if "small" in rows and "cli-on" in rows["small"] else 0.0
    memory_rows = {(m, c): rows[m][c] for m in rows for c in CLI + (UNICODE,) if c in rows[m]}
    for group in scale.values():
        for m in group:
            for c in CLI:
                memory_rows.setdefault((m, c), group[m][c])
    for (mail, c), r in memory_rows.items():
        if r["bytes"] < 3 * MB:
            continue
        factor = (r["peak_kb"] - baseline_kb) * 1024 / r["bytes"]
        t.add(factor <= 2, "memory %s, %s: peak %.1f MB, %.2fx the mail's size above the baseline of %.1f MB "
              "(target at most 2x)" % (mail, NAMES[c], r["peak_kb"] / 1024, factor, baseline_kb / 1024))

    if "small" in rows and "nkf" in rows["small"]:
        nkf = rows["small"]["nkf"]["wall_s"]
        for c in CLI:
            r = rows["small"][c]
            t.add(r["wall_s"] <= 2 * nkf, "start-up (small mail), %s: %.4f s vs nkf %.4f s = %.2fx (target at most 2x)"
                  % (NAMES[c], r["wall_s"], nkf, r["wall_s"] / nkf))

    if scale:
        print("### Scaling: the same kind of mail at 10, 20 and 40 MB, timed in the same rounds")
        print()
        print("| mail | tool | markers | median s | median CPU s | MB/s | peak MB (GNU time) | peak / mail size |")
        print("|---|---|---|---|---|---|---|---|")
        for group in scale.values():
            for m in sorted(group, key=lambda m: (m[0], group[m][CLI[0]]["bytes"])):
                for c in CLI:
                    r = group[m][c]
                    print("| %s | %s | %s | %s | %s | %.1f | %.1f | %.2f |" % (
                        m, NAMES[c], r["markers"], fmt_s(r["wall_s"]), fmt_s(r["cpu_s"]), r["bytes"] / MB / r["wall_s"],
                        r["peak_kb"] / 1024, r["peak_kb"] * 1024 / r["bytes"]))
        print()
        print("Scaling ratios are the median over the rounds of each round's ratio (the two runs of a round are "
              "seconds apart), judged on processor time (user + system), which other load on the machine inflates "
              "less than wall time.")
        print()

    print("## Targets")
    print()
    print("\n".join(t.lines))
    print()
    print("%d of %d targets met." % (len(t.lines) - t.missed, len(t.lines)))


if __name__ == "__main__":
    main()
