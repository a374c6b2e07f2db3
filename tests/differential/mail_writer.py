"""The command line the seeded mail generators of the guard share: --seed, --count, --out and
--print-paths, each mail written as s<seed>-<index>-<kind>.eml, and a line on standard error that
says how many mails and bytes were written where."""
import argparse
import os
import sys


def write_mails(description, default_count, make_mail, program):
    """Parses the command line and writes mail i as make_mail(seed, i), which gives (kind, bytes)."""
    ap = argparse.ArgumentParser(description=description)
    ap.add_argument("--seed", default="1", help="any text; the same seed gives the same mails (default 1)")
    ap.add_argument("--count", type=int, default=default_count,
                    help="number of mails (default %d)" % default_count)
    ap.add_argument("--out", required=True, help="folder to write the mails to (made when missing)")
    ap.add_argument("--print-paths", action="store_true", help="print the path of each mail written")
    args = ap.parse_args()
    if "/" in args.seed or os.sep in args.seed:
        ap.error("the seed may not hold a path separator")
    os.makedirs(args.out, exist_ok=True)
    total = 0
    for i in range(args.count):
        kind, data = make_mail(args.seed, i)
        path = os.path.join(args.out, "s%s-%05d-%s.eml" % (args.seed, i, kind))
        with open(path, "wb") as f:
            f.write(data)
        if args.print_paths:
            print(path)
        total += len(data)
    print("%s: wrote %d mails (%d bytes) to %s" % (program, args.count, total, args.out), file=sys.stderr)
