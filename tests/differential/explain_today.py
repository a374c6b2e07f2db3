#!/usr/bin/env python3
"""Writes an allow list for the differences the mends for today's mail bring, from the features of the
mails that differ: raw UTF-8 in a header line or a text body, base64 lines cut inside a group, RFC 2231
names, a text part that names a file. A differing mail with none of these features gets no line, so
compare.sh still reports it. The features are read from the source, without decoding it as the tool
does, so a mail with a feature may still differ for another reason: look at a sample of each kind.

Usage: explain_today.py --report REPORT --mails DIR [--fixtures DIR] > allow-file
Standard library only.
"""
import base64
import binascii
import quopri
import re
import sys

import difference_report

NAME_2231 = re.compile(rb"(?i)[; \t](file)?name\*")


def utf8_with_sequences(data, least):
    if not any(b >= 0x80 for b in data):
        return False
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError:
        return False
    return sum(1 for ch in text if ord(ch) >= 0x80) >= least


def base64_bytes(lines):
    """The bytes of base64 lines joined, as far as they decode."""
    text = re.sub(rb"[^A-Za-z0-9+/]", b"", b"".join(lines))
    text = text[: len(text) - len(text) % 4]
    try:
        return base64.b64decode(text)
    except (binascii.Error, ValueError):
        return b""


def readable_utf8(data, least):
    """UTF-8 with `least` multi-byte sequences, but for a character cut at the end."""
    for cut in range(4):
        if utf8_with_sequences(data[: len(data) - cut], least):
            return True
    return False


def features(data):
    found = set()
    lines = re.split(rb"\r\n|\r|\n", data.split(b"\0", 1)[0])
    has_base64 = b"base64" in data.lower()
    in_header = True
    block = []
    header = []

    def end_header():
        # A text part's header that names a file: the tests of a text part and of an attachment.
        text = b"\n".join(header).lower()
        if re.search(rb"(?m)^content-type: text/", text) and (
                re.search(rb"(?m)^content-type:.*\n?.*name=", text) or re.search(rb"(?m)^content-disposition:.*\n?.*filename[=*]", text)):
            found.add("text part that names a file")
        header.clear()

    def end_block():
        if block and readable_utf8(base64_bytes(block), 2):
            found.add("raw UTF-8 body")
        block.clear()

    for line in lines:
        if line == b"":
            if in_header:
                end_header()
            in_header = False
            continue
        if line.startswith(b"--"):
            end_block()
            end_header()
            in_header = True          # a boundary line: a part header follows
            continue
        if in_header:
            header.append(line)
            if utf8_with_sequences(line, 1):
                found.add("raw UTF-8 in a header line")
            continue
        if b"\x1b" not in line and utf8_with_sequences(line, 1):
            found.add("raw UTF-8 body")
        stripped = line.strip(bytes(range(33)))
        if has_base64 and stripped and stripped != b"." and len(stripped) % 4 and b"=" not in stripped:
            found.add("base64 line cut inside a group")
        block.append(stripped)
    end_block()
    end_header()
    if NAME_2231.search(data):
        found.add("RFC 2231 name")
    for m in re.finditer(rb"(?:=[89A-Fa-f][0-9A-Fa-f])+", data):
        if utf8_with_sequences(quopri.decodestring(m.group(0)), 1):
            found.add("raw UTF-8 body")    # quoted-printable UTF-8, perhaps under another label
            break
    return found


def main():
    args = difference_report.arguments(__doc__.split("\n")[0])
    unexplained = []
    for name in difference_report.differing_inputs(args.report):
        path = difference_report.input_path(name, args)
        try:
            data = open(path, "rb").read()
        except OSError:
            unexplained.append(name)
            continue
        # --paste turns full-width at signs (81 97) into "@" first, which can leave a line UTF-8.
        why = features(data) | features(data.replace(b"\x81\x97", b"@"))
        if not why:
            unexplained.append(name)
            continue
        print("%-40s # %s" % (name, "; ".join(sorted(why))))
    for name in unexplained:
        print("unexplained: %s" % name, file=sys.stderr)


if __name__ == "__main__":
    main()
