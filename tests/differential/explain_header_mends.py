#!/usr/bin/env python3
"""Writes an allow list for the differences of the header mends against the build before them, from
the features of the mails that differ, read from their bytes (not decoded as the tool does). A header
field (continuation lines joined) shows one of the mended faults when it holds:
  label outside a word: a label of UTF-7, UTF-8, EUC-JP or Shift_JIS ("?utf-8?" and so on, any case)
    that is not the label of a word decoded in its step (it was rewritten to ?ISO-2022-JP? in the
    text): the field, cut at a zero byte, is scanned as the codec scans it, first with its own
    openings, then with each code's labels in turn, and the words found are taken out each time;
  label after the misspelt label's step: a label of those codes in a field with "?ISO-2202-JP?Q?",
    whose step reads the whole field as quoted-printable first (and may move a label out of a word);
  words beside other text: a word labelled UTF-7, UTF-8 or EUC-JP in a field that also holds 8-bit
    bytes or an ESC outside the words, or a word of another label (an earlier step leaves that text
    in Shift_JIS, and the later word was read together with it, or left encoded);
  UTF-7 word beside a plus sign: a word labelled UTF-7 in a field with a "+" outside its words (the
    text around the words was read as UTF-7).
Every line of a file is looked at, bodies included, and each block of lines up to an empty line is
also read as one field, its lines joined with and without their line breaks, as --paste may join a
source's lines. A differing input with none of these gets no
line, so compare.sh still reports it.

Usage: explain_header_mends.py INPUT... > allow-file   (or --list FILE of inputs, one a line)
Standard library only.
"""
import os
import re
import sys

FOREIGN = rb"(?:utf-7|unicode-1-1-utf-7|utf-8|euc-jp|shift_jis|shift-jis)"
LABEL = re.compile(rb"\?" + FOREIGN + rb"\?", re.I)

FOREIGN_WORD = re.compile(rb"(?:utf-7|unicode-1-1-utf-7|utf-8|euc-jp)$", re.I)
UTF7 = re.compile(rb"(?:utf-7|unicode-1-1-utf-7)$", re.I)


CODEC_OPENINGS = [(b"ISO-2022-JP", b"B"), (b"JAPANESE_EUC", b"B"), (b"SHIFT_JIS", b"B"),
                  (b"ISO-8859-1", b"Q"), (b"ISO-2022-JP", b"Q")]
STEPS = [[b"utf-7", b"unicode-1-1-utf-7"], [b"utf-8"], [b"euc-jp"], [b"shift_jis", b"shift-jis"]]


def scan(text, labels):
    """The words the codec's pass decodes when `labels` are openings too: (begin, end, whether the
    label is one of `labels`, the label)."""
    openings = [(o, e, False) for o, e in CODEC_OPENINGS] + [(l, e, True) for l in labels for e in (b"B", b"Q")]
    upper = text.upper()
    words, pos, no_close_from = [], 0, len(text) + 1
    while pos < len(text):
        found = None
        if text[pos:pos + 1] == b"=":
            for label, enc, own in openings:
                opening = b"=?" + label.upper() + b"?" + enc + b"?"
                if upper.startswith(opening, pos):
                    found = (opening, own)
                    break
        if not found:
            pos += 1
            continue
        content = pos + len(found[0])
        close = -1 if content >= no_close_from else text.find(b"?=", content)
        if close < 0:
            no_close_from = min(no_close_from, content)
            pos += 1
            continue
        words.append((pos, close + 2, found[1], found[0][2:-3]))
        pos = close + 2
    return words


def take_out(text, words):
    out, at = b"", 0
    for begin, end, *_ in words:
        out += text[at:begin] + b"x"
        at = end
    return out + text[at:]


def label_outside_a_word(field):
    text = field.split(b"\0", 1)[0]
    # The codec pass drops bytes that no code reads, which can bring a label's letters together.
    return label_outside_a_word_in(text) or label_outside_a_word_in(re.sub(rb"[\x80-\xff]", b"", text))


def label_outside_a_word_in(text):
    text = take_out(text, scan(text, []))
    for labels in STEPS:
        named = sum(len(re.findall(re.escape(b"?" + l + b"?"), text, re.I)) for l in labels)
        if not named:
            continue
        words = scan(text, labels)
        if named > sum(1 for w in words if w[2]):
            return True
        text = take_out(text, words)
    return False


def fields(data, pasted):
    """Header fields with their continuation lines; `pasted` takes each block of lines up to an
    empty line as one field."""
    field = b""
    for line in re.split(rb"\r\n|\r|\n", data):
        if field and (line[:1] in (b" ", b"\t") or (pasted and line)):
            field += (b"" if pasted == "joined" else b"\r\n") + line
        else:
            if field:
                yield field
            field = line
    if field:
        yield field


def features(field):
    found = set()
    every_label = [l for labels in STEPS for l in labels]
    words = scan(field, every_label)
    if b"?" in field and label_outside_a_word(field):
        found.add("label outside a word")
    if LABEL.search(field) and re.search(rb"\?ISO-2202-JP\?Q\?", field, re.I):
        found.add("label after the misspelt label's step")
    outside = take_out(field, words)
    charsets = {w[3].lower() for w in words}
    if any(FOREIGN_WORD.match(w[3]) for w in words) and (re.search(rb"[\x80-\xff\x1b]", outside) or len(charsets) > 1):
        found.add("words beside other text")
    utf7 = [w for w in words if UTF7.match(w[3])]
    if utf7 and b"+" in take_out(field, utf7):
        found.add("UTF-7 word beside a plus sign")
    return found


def main(argv):
    inputs = argv[1:]
    if inputs[:1] == ["--list"]:
        inputs = open(inputs[1]).read().split()
    counts = {}
    print("# Differences of the header mends against the build before them, written by")
    print("# tests/differential/explain_header_mends.py from the features of each differing input.")
    unexplained = 0
    for path in inputs:
        with open(path, "rb") as f:
            data = f.read()
        found = set()
        for pasted in (False, True, "joined"):
            for field in fields(data, pasted):
                found |= features(field)
        if not found:
            unexplained += 1
            print(f"unexplained: {path}", file=sys.stderr)
            continue
        for name in found:
            counts[name] = counts.get(name, 0) + 1
        print(f"{os.path.basename(path)}  # {'; '.join(sorted(found))}")
    for name, n in sorted(counts.items()):
        print(f"{name}: {n}", file=sys.stderr)
    print(f"unexplained: {unexplained} of {len(inputs)}", file=sys.stderr)


if __name__ == "__main__":
    main(sys.argv)
