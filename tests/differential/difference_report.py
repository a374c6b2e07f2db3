"""What the explain_*.py scripts read of a compare.sh report: their common arguments, the inputs that
differ (with the modes they differ in, in the report's order) and where each input's file is."""
import argparse
import os
import re

DIFF_NAME = re.compile(r"^(\S+) \[([a-z0-9-]+)\]$")


def arguments(description):
    """--report, --mails (the folder of the generated mails) and --root, parsed."""
    ap = argparse.ArgumentParser(description=description)
    ap.add_argument("--report", required=True)
    ap.add_argument("--mails", required=True, help="the folder of the generated mails")
    ap.add_argument("--root", default=".", help="where fixture and corpus paths are relative to")
    return ap.parse_args()


def differing_inputs(report):
    """{input name: set of modes}, in the order the report first names each input."""
    modes = {}
    with open(report, encoding="utf-8", errors="replace") as f:
        for line in f:
            m = DIFF_NAME.match(line.rstrip("\n"))
            if m:
                modes.setdefault(m.group(1), set()).add(m.group(2))
    return modes


def input_path(name, args):
    """The file of an input the report names: generated mails below --mails, the rest below --root."""
    if name.startswith("generated/"):
        return os.path.join(args.mails, name[len("generated/"):])
    return os.path.join(args.root, name)
