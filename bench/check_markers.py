#!/usr/bin/env python3
"""Checks a decoder's output for the marker sentences gen_mails.py placed in a mail.

Usage: check_markers.py MARKERS.json OUTPUT ENCODING [KIND ...]
ENCODING is the output's character code (cp932, utf-8). KINDs limit the check to those marker kinds
(body, header, name); without any, body and header markers are required. Prints one line, e.g.
"ok 40213/40213" or "MISSING body 1200/40213 header 0/1", and exits 0 when every required marker was
found, 1 otherwise.
"""
import json
import re
import sys


def main():
    if len(sys.argv) < 4:
        raise SystemExit(__doc__)
    manifest_path, output_path, encoding = sys.argv[1:4]
    kinds = set(sys.argv[4:]) or {"body", "header"}
    with open(manifest_path, encoding="utf-8") as f:
        manifest = json.load(f)
    with open(output_path, "rb") as f:
        data = f.read()

    found = {}
    wanted = {}
    for g in manifest["groups"]:
        if g["kind"] not in kinds:
            continue
        digits = g.get("digits", 6)
        pat = re.compile(re.escape(g["prefix"].encode(encoding)) + rb"([0-9]{%d})" % digits
                         + re.escape(g["suffix"].encode(encoding)))
        ids = {int(x) for x in pat.findall(data)}
        hit = len([i for i in ids if 0 <= i < g["count"]])
        found[g["kind"]] = found.get(g["kind"], 0) + hit
        wanted[g["kind"]] = wanted.get(g["kind"], 0) + g["count"]
    for s in manifest["strings"]:
        if s["kind"] not in kinds:
            continue
        hit = 1 if s["text"].encode(encoding) in data else 0
        found[s["kind"]] = found.get(s["kind"], 0) + hit
        wanted[s["kind"]] = wanted.get(s["kind"], 0) + 1

    total_found, total_wanted = sum(found.values()), sum(wanted.values())
    if total_found == total_wanted:
        print("ok %d/%d" % (total_found, total_wanted))
        return 0
    detail = " ".join("%s %d/%d" % (k, found[k], wanted[k]) for k in sorted(wanted))
    print("MISSING " + detail)
    return 1


if __name__ == "__main__":
    sys.exit(main())
