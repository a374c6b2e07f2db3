#!/usr/bin/env python3
"""Runs a reference and a new plumeread-cli on a list of inputs in several modes, in parallel, and
compares their exit codes and output bytes; prints a summary and keeps every difference in a report.

The input list has one input a line: GROUP, a TAB, the file's path, a TAB and the name to show (a
repository-relative path or "generated/NAME"). Called by compare.sh, which builds the list; it can be
run by hand the same way. Exit status: 0 no differences outside the allow list, 1 differences, 2 a
usage error. Standard library only.
"""
import argparse
import collections
import concurrent.futures
import fnmatch
import os
import re
import subprocess
import sys
import time

# Mode name -> the options given before the file name.
MODES = {
    "plain": [],
    "hide-off": ["--hide-file-code=off"],
    "paste": ["--paste"],
    "paste-at-off": ["--paste", "--at-correction=off"],
    "hide-off-paste": ["--hide-file-code=off", "--paste"],
    "utf8": ["--utf8"],
    "charset-euc-jp": ["--charset=euc-jp"],
}
DEFAULT_MODES = "plain,hide-off,paste"
# Run on every input that is not generated, and on every EXTRA_EVERY-th generated mail.
DEFAULT_EXTRA_MODES = "utf8,paste-at-off"
EXTRA_EVERY = 10
NOT_A_MAIL = 1
TIMEOUT = "timeout"
ROW = 16


class Input:
    def __init__(self, group, path, name):
        self.group, self.path, self.name = group, path, name


class Run:
    """One tool's run on one input in one mode: the exit status (an int, negative for a signal, or
    TIMEOUT), the bytes written to standard output and the first line written to standard error."""

    def __init__(self, code, out, err):
        self.code, self.out, self.err = code, out, err


class Difference:
    def __init__(self, inp, mode, ref, new):
        self.input, self.mode = inp, mode
        self.ref_code, self.new_code = ref.code, new.code
        self.ref_size, self.new_size = len(ref.out), len(new.out)
        self.ref_err, self.new_err = ref.err, new.err
        self.offset = first_difference(ref.out, new.out)
        self.dump = hexdump_diff(ref.out, new.out, self.offset) if ref.out != new.out else []
        self.allowed_by = None

    def describe(self):
        lines = ["%s [%s]" % (self.input.name, self.mode),
                 "  exit ref %s, new %s; stdout ref %d bytes, new %d bytes" % (
                     self.ref_code, self.new_code, self.ref_size, self.new_size)]
        if self.ref_code != self.new_code:
            for who, err in (("ref", self.ref_err), ("new", self.new_err)):
                if err:
                    lines.append("  %s stderr: %s" % (who, err))
        if self.dump:
            lines.append("  first difference at byte %d (0x%x):" % (self.offset, self.offset))
            lines += ["    " + l for l in self.dump]
        if self.allowed_by:
            lines.append("  allowed by: %s" % self.allowed_by)
        return "\n".join(lines)


def first_difference(a, b):
    n = min(len(a), len(b))
    lo = 0
    # Compare in blocks first; large outputs are usually the same for most of their length.
    step = 4096
    while lo + step <= n and a[lo:lo + step] == b[lo:lo + step]:
        lo += step
    while lo < n and a[lo] == b[lo]:
        lo += 1
    return lo


def hex_row(data, start):
    chunk = data[start:start + ROW]
    if not chunk:
        return "%08x  (end)" % start
    hx = " ".join("%02x" % c for c in chunk).ljust(ROW * 3 - 1)
    asc = "".join(chr(c) if 32 <= c < 127 else "." for c in chunk)
    return "%08x  %s  |%s|" % (start, hx, asc)


def hexdump_diff(ref, new, offset, before=1, rows=4):
    """Rows of 16 bytes from one row before the first difference: equal rows once, others as a
    "-ref" / "+new" pair."""
    start = max(0, (offset // ROW - before) * ROW)
    out = []
    for k in range(rows):
        at = start + k * ROW
        if at >= max(len(ref), len(new)) and k > before:
            break
        a, b = ref[at:at + ROW], new[at:at + ROW]
        if a == b:
            out.append("     " + hex_row(ref, at))
        else:
            out.append("-ref " + hex_row(ref, at))
            out.append("+new " + hex_row(new, at))
    return out


def run_tool(cli, mode, path, timeout):
    try:
        p = subprocess.run([cli] + MODES[mode] + [path], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, timeout=timeout)
    except subprocess.TimeoutExpired as e:
        return Run(TIMEOUT, e.stdout or b"", "no exit within %g s" % timeout)
    err = p.stderr.decode("utf-8", "replace").strip().splitlines()
    return Run(p.returncode, p.stdout, err[0][:300] if err else "")


def compare_one(ref_cli, new_cli, inp, mode, timeout):
    ref = run_tool(ref_cli, mode, inp.path, timeout)
    new = run_tool(new_cli, mode, inp.path, timeout)
    diff = Difference(inp, mode, ref, new) if (ref.code != new.code or ref.out != new.out) else None
    return inp, mode, ref.code, new.code, diff


class AllowList:
    """Inputs whose differences are known: one pattern a line (a shell pattern matched against the shown
    name, the path and the file name), optionally followed by a comma-separated list of modes; "#"
    starts a comment, which is the place to say why."""

    def __init__(self, paths):
        self.entries = []
        self.hits = collections.Counter()
        for path in paths:
            self.read(path)

    def read(self, path):
        with open(path, encoding="utf-8") as f:
            for n, line in enumerate(f, 1):
                line = line.split("#", 1)[0].strip()
                if not line:
                    continue
                fields = line.split()
                modes = set(fields[1].split(",")) if len(fields) > 1 else None
                unknown = (modes or set()) - set(MODES)
                if len(fields) > 2 or unknown:
                    raise SystemExit("diff_runs: %s:%d: expected PATTERN [MODE,...], modes from %s" % (path, n, ", ".join(MODES)))
                self.entries.append((fields[0], modes, "%s:%d" % (path, n)))

    def match(self, diff):
        names = (diff.input.name, diff.input.path, os.path.basename(diff.input.path))
        for pattern, modes, where in self.entries:
            if modes is not None and diff.mode not in modes:
                continue
            if any(fnmatch.fnmatchcase(n, pattern) for n in names):
                self.hits[where] += 1
                return "%s (%s)" % (pattern, where)
        return None

    def unused(self):
        return ["%s (%s)" % (p, w) for p, _, w in self.entries if not self.hits[w]]


def read_inputs(path):
    inputs = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line:
                group, p, name = line.split("\t")
                inputs.append(Input(group, p, name))
    return inputs


GENERATED_NAME = re.compile(r"^s(.+)-(\d+)-([a-z-]+)\.eml$")


def takes_extra_modes(inp):
    if inp.group != "generated":
        return True
    m = GENERATED_NAME.match(os.path.basename(inp.path))
    return m is not None and int(m.group(2)) % EXTRA_EVERY == 0


def recipe_of(inp):
    m = GENERATED_NAME.match(os.path.basename(inp.path))
    return m.group(3) if m else "?"


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--ref", required=True, help="the reference plumeread-cli")
    ap.add_argument("--new", required=True, help="the plumeread-cli under test")
    ap.add_argument("--inputs", required=True, help="the input list (GROUP TAB PATH TAB NAME a line)")
    ap.add_argument("--modes", default=DEFAULT_MODES, help="comma-separated, from: %s (default %s)" % (", ".join(MODES), DEFAULT_MODES))
    ap.add_argument("--extra-modes", default=DEFAULT_EXTRA_MODES,
                    help="modes run on every input but generated mails, and on every %dth generated mail (default %s; '' for none)"
                    % (EXTRA_EVERY, DEFAULT_EXTRA_MODES))
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    ap.add_argument("--allow", action="append", default=[],
                    help="file of inputs whose differences are known and explained (may be given several times)")
    ap.add_argument("--report", help="write the full report here")
    ap.add_argument("--show", type=int, default=10, help="differences printed in full (default 10; the report has all)")
    ap.add_argument("--timeout", type=float, default=120, help="seconds one run may take (default 120)")
    args = ap.parse_args()

    modes = [m for m in args.modes.split(",") if m]
    extra_modes = [m for m in args.extra_modes.split(",") if m and m not in modes]
    if not modes or any(m not in MODES for m in modes + extra_modes):
        ap.error("--modes and --extra-modes take a comma-separated list from: %s" % ", ".join(MODES))
    if args.jobs < 1:
        ap.error("--jobs must be at least 1")
    allow = AllowList(args.allow)
    inputs = read_inputs(args.inputs)
    groups = collections.Counter(i.group for i in inputs)
    # Large inputs first, so that no long run is left for the end while the other workers sit idle.
    order = sorted(inputs, key=lambda i: -os.path.getsize(i.path))
    tasks = [(inp, mode) for inp in order for mode in modes + (extra_modes if takes_extra_modes(inp) else [])]

    started = time.monotonic()
    codes = {"ref": collections.Counter(), "new": collections.Counter()}    # (group, mode, code) -> count
    not_mail_by_recipe = collections.Counter()                            # recipe -> ref plain "not a mail"
    recipes = collections.Counter(recipe_of(i) for i in inputs if i.group == "generated")
    diffs = []
    done = 0
    last_note = started
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        futures = [pool.submit(compare_one, args.ref, args.new, inp, mode, args.timeout) for inp, mode in tasks]
        for fut in concurrent.futures.as_completed(futures):
            inp, mode, ref_code, new_code, diff = fut.result()
            codes["ref"][(inp.group, mode, ref_code)] += 1
            codes["new"][(inp.group, mode, new_code)] += 1
            if inp.group == "generated" and mode == modes[0] and ref_code == NOT_A_MAIL:
                not_mail_by_recipe[recipe_of(inp)] += 1
            if diff:
                diff.allowed_by = allow.match(diff)
                diffs.append(diff)
            done += 1
            now = time.monotonic()
            if now - last_note > 15 and sys.stderr.isatty() or now - last_note > 60:
                print("diff_runs: %d of %d runs compared, %d different so far" % (done, len(tasks), len(diffs)), file=sys.stderr)
                last_note = now
    elapsed = time.monotonic() - started

    all_modes = modes + extra_modes
    diffs.sort(key=lambda d: (d.input.group, d.input.name, all_modes.index(d.mode)))
    failing = [d for d in diffs if not d.allowed_by]
    allowed = [d for d in diffs if d.allowed_by]

    summary = []
    summary.append("inputs: %d (%s)" % (len(inputs), ", ".join("%s %d" % (g, groups[g]) for g in ("fixtures", "fuzz", "bench", "generated", "header-lines", "generated-utf7", "carrier", "blank-runs") if g in groups)))
    summary.append("modes: %s" % ", ".join("%s (%s)" % (m, " ".join(MODES[m]) or "FILE") for m in modes))
    if extra_modes:
        summary.append("  and on all but generated mails, and every %dth of those: %s" % (
            EXTRA_EVERY, ", ".join("%s (%s)" % (m, " ".join(MODES[m])) for m in extra_modes)))
    summary.append("runs compared: %d (each by both tools) in %.1f s with %d jobs" % (len(tasks), elapsed, args.jobs))
    summary.append("same: %d, different: %d%s" % (len(tasks) - len(diffs), len(failing),
                                                 ", known (allowed): %d" % len(allowed) if allowed else ""))
    n_gen = groups.get("generated", 0)
    if n_gen:
        for who in ("ref", "new"):
            parts = ["%s %d" % (m, codes[who][("generated", m, NOT_A_MAIL)]) for m in modes]
            summary.append("generated mails judged not a mail (exit 1) by %s: %s, of %d" % (who, ", ".join(parts), n_gen))
        share = codes["ref"][("generated", modes[0], NOT_A_MAIL)] / n_gen
        summary.append("  by recipe (ref, %s): %s" % (modes[0], ", ".join(
            "%s %d/%d" % (r, not_mail_by_recipe[r], recipes[r]) for r in sorted(recipes))))
        if share > 0.25:
            summary.append("WARNING: %.0f%% of the generated mails are not taken for mails; the generator has gone stale" % (share * 100))
    for who in ("ref", "new"):
        odd = collections.Counter()
        for (group, mode, code), n in codes[who].items():
            if code not in (0, NOT_A_MAIL):
                odd[code] += n
        if odd:
            summary.append("WARNING: %s exited otherwise than 0 or 1: %s" % (who, ", ".join("%s x%d" % (c, n) for c, n in sorted(odd.items(), key=str))))
    gen_diff = sorted({int(GENERATED_NAME.match(os.path.basename(d.input.path)).group(2))
                       for d in failing if d.input.group == "generated" and GENERATED_NAME.match(os.path.basename(d.input.path))})
    if gen_diff:
        m = GENERATED_NAME.match(os.path.basename(next(d for d in failing if d.input.group == "generated").input.path))
        summary.append("to write the differing generated mails again: python3 tests/differential/gen_mails.py --seed %s --out DIR --only %s%s"
                       % (m.group(1), ",".join(str(i) for i in gen_diff[:50]), "" if len(gen_diff) <= 50 else "  (the first 50 of %d)" % len(gen_diff)))

    out = sys.stdout
    print("\n".join(summary), file=out)
    for title, items, limit in (("differences", failing, args.show), ("known differences (allow list)", allowed, min(args.show, 3))):
        if not items:
            continue
        print("\n%s:" % title, file=out)
        for d in items[:limit]:
            print(d.describe(), file=out)
        if len(items) > limit:
            print("... and %d more%s" % (len(items) - limit, " (all in %s)" % args.report if args.report else ""), file=out)
    unused = allow.unused()
    if unused:
        print("\nallow-list entries that matched no difference: %s" % "; ".join(unused), file=out)

    if args.report:
        os.makedirs(os.path.dirname(os.path.abspath(args.report)), exist_ok=True)
        with open(args.report, "w", encoding="utf-8") as f:
            f.write("differential check: ref %s, new %s\n" % (args.ref, args.new))
            f.write("\n".join(summary) + "\n")
            for title, items in (("differences", failing), ("known differences (allow list)", allowed)):
                f.write("\n%s: %d\n" % (title, len(items)))
                for d in items:
                    f.write(d.describe() + "\n")
            if unused:
                f.write("\nallow-list entries that matched no difference: %s\n" % "; ".join(unused))
        print("\nreport: %s" % args.report, file=out)
    return 1 if failing else 0


if __name__ == "__main__":
    sys.exit(main())
