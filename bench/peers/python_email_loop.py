#!/usr/bin/env python3
"""The Python email peer as one process over a whole folder: walks it and decodes every file with
python_email_peer.decode_to, each result to its own file below OUT (as plumeread-cli -o does), so the
interpreter starts once for all the mails. Used by bench/archive_bench.sh.

Usage: python_email_loop.py FOLDER OUT
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from python_email_peer import decode_to  # noqa: E402


def main():
    top, out_top = sys.argv[1], sys.argv[2]
    for folder, _, files in os.walk(top):
        out_folder = os.path.join(out_top, os.path.relpath(folder, top))
        os.makedirs(out_folder, exist_ok=True)
        for name in files:
            with open(os.path.join(out_folder, name + ".txt"), "wb") as out:
                decode_to(os.path.join(folder, name), out)


if __name__ == "__main__":
    main()
