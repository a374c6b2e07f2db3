#!/usr/bin/env python3
"""Writes an allow list for the differences of "today's mail, second part" against the build before it,
from the features of the mails that differ, read from their bytes (not decoded as the tool does):
  part header without a space: "Content-Type:" or "Content-Transfer-Encoding:" followed by no space,
    or by more than one space or a tab, at the start of a line;
  Shift_JIS extension code: a byte F0-FC in raw text or in an encoded word's bytes: a lead byte now
    (user-defined codes and IBM's extensions are characters, for the code detection of header words
    and for the Shift_JIS normaliser), which also moves where a broken character's error falls;
  unlabelled 8-bit body: a body or part without a charset (or us-ascii) holding 8-bit bytes that are not
    strict UTF-8 (read as EUC-JP where the detection names EUC-JP);
  embedded message: a message/rfc822 part (its body follows the raw UTF-8 body rule);
  RFC 2231 piece: name*/filename* after white space or a line break, a quoted value open at a line's
    end, or an extended piece without charset'language';
  carrier sender: a From: or Return-Path: address at a phone carrier's domain (Unicode result only).
A differing mail with none of these gets no line, so compare.sh still reports it.

Usage: explain_mail2.py --report REPORT --mails DIR [--root DIR] > allow-file
Standard library only.
"""
import base64
import binascii
import quopri
import re
import sys

import difference_report

SPACING = re.compile(rb"(?im)^content-(type|transfer-encoding):(?! \S)")
EXTENSION = re.compile(rb"[\xf0-\xfc]")
WORD = re.compile(rb"=\?([^?]+)\?([bBqQ])\?([^?]*)\?=")
PIECE = re.compile(rb"(?i)(^|[ \t\r\n;])(file)?name\*")
CARRIER = re.compile(rb"(?im)^(from|return-path):.*@([a-z0-9.-]*\.)?(docomo\.ne\.jp|ezweb\.ne\.jp|au\.com|softbank\.ne\.jp|"
                     rb"softbank\.jp|disney\.ne\.jp|vodafone\.ne\.jp)")


def word_bytes(data):
    """The text with its encoded words replaced by their bytes (adjacent words joined, as decoded)."""
    def decoded(m):
        try:
            if m.group(2) in b"bB":
                return base64.b64decode(m.group(3) + b"===")
            return quopri.decodestring(m.group(3).replace(b"_", b" "))
        except (binascii.Error, ValueError):
            return m.group(0)
    return WORD.sub(decoded, re.sub(rb"\?=\s+=\?", b"?==?", data))


def strict_utf8(data):
    try:
        data.decode("utf-8")
        return True
    except UnicodeDecodeError:
        return False


def features(data, modes):
    why = set()
    if SPACING.search(data):
        why.add("part header without a space")
    if EXTENSION.search(data) or EXTENSION.search(word_bytes(data)):
        why.add("Shift_JIS extension code")
    if re.search(rb"(?i)message/rfc822", data):
        why.add("embedded message")
    if PIECE.search(data):
        why.add("RFC 2231 piece")
    if "utf8" in modes and CARRIER.search(data):
        why.add("carrier sender")
    # Bodies and parts without a charset of their own, with 8-bit bytes that are not UTF-8.
    for block in re.split(rb"\r?\n--", data):
        head, _, body = block.partition(b"\n\r\n") if b"\n\r\n" in block else block.partition(b"\n\n")
        if re.search(rb"(?i)charset=\"?(?!us-ascii)[a-z]", head):
            continue
        if any(b >= 0x80 for b in body) and not strict_utf8(body):
            why.add("unlabelled 8-bit body")
            break
    return why


def main():
    args = difference_report.arguments(__doc__.split("\n")[0])
    for name, mode_set in difference_report.differing_inputs(args.report).items():
        path = difference_report.input_path(name, args)
        try:
            data = open(path, "rb").read()
        except OSError:
            print("unexplained: %s" % name, file=sys.stderr)
            continue
        why = features(data, mode_set)
        if not why:
            print("unexplained: %s %s" % (name, sorted(mode_set)), file=sys.stderr)
            continue
        print("%-40s # %s" % (name, "; ".join(sorted(why))))


if __name__ == "__main__":
    main()
