#!/usr/bin/env python3
"""Writes mails whose header lines are hostile to the header-word decoder, for the differential check.

Each line mixes what the decoder reads apart or in one pass: raw 8-bit text (UTF-8, Shift_JIS, EUC-JP,
ISO-2022-JP, broken UTF-8) beside encoded words, words of several charsets on one line, words whose
characters cp932 lacks (kept characters in the Unicode result), damaged and misspelt words, bare labels,
plus signs beside UTF-7 words, raw bytes inside a word's payload, control bytes (now and then every
control byte a line could be marked with) and escape sequences. The same lines stand in Subject and
address fields and in an attachment's name and filename. Mail number I of seed S is drawn from its own
random stream, so it is the same whatever --count is. Files are named sSEED-NNNNN-header-lines.eml.
Standard library only; the vocabulary and helpers are gen_mails.py's.

Usage: gen_header_lines.py --seed S --count N --out DIR [--print-paths]
"""
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gen_mails  # noqa: E402
from gen_mails import BAD_UTF8, CRLF, SOUP, Gen  # noqa: E402
import mail_writer

# Characters cp932 lacks, or holds only by a best-fit reading.
NOT_CP932 = ["한국어", "😀", "中文简体", "Ω≈ç", "𠮷野家", "\u3164", "café", "—", "¦", "\ufeff", "髙"]
# Control bytes the decoder may stand raw text aside with, and the ones it may not.
MARKABLE = bytes([0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x0B, 0x0C, 0x10, 0x11, 0x12, 0x13, 0x14,
                  0x15, 0x16, 0x17, 0x18, 0x19, 0x1D, 0x1E, 0x1F])
OTHER_CONTROLS = [b"\x00", b"\t", b"\x1a", b"\x1c", b"\x7f", b"\x0e", b"\x0f", b"\x1b"]
BARE_LABELS = [b"?utf-8?", b"?UTF-8?B?", b"?EUC-JP?", b"?shift_jis?", b"?utf-7?", b"?ISO-2022-JP?", b"=?utf-8?"]


class HeaderGen(Gen):
    def raw_text(self):
        key = self.weighted([(3, "utf8"), (2, "sjis"), (2, "euc"), (2, "jis")])
        if key == "utf8" and self.p(0.3):
            return self.pick(NOT_CP932).encode("utf-8")
        data = self.encode(self.phrase(key), key)
        if key == "jis" and self.p(0.2):
            data = data.replace(b"\x1b(B", b"")            # never back to ASCII
        return data

    def kept_word(self):
        """A UTF-8 or UTF-7 word of characters cp932 lacks."""
        key = self.weighted([(3, "utf8"), (1, "utf7")])
        return self.encoded_word(self.pick(NOT_CP932) + self.pick(["", "日本", " x"]), self.label(key),
                                 gen_mails.CODECS[key], None, key)

    def word_with_raw_payload(self):
        """An encoded word whose payload holds raw 8-bit bytes or a control byte."""
        word = self.encoded_word()
        close = word.rindex(b"?=")
        start = word.rindex(b"?", 0, close) + 1
        i = self.r.randint(start, close)
        inside = self.pick([self.raw_text(), bytes([self.pick(MARKABLE)]), self.pick(BAD_UTF8)])
        return word[:i] + inside + word[i:]

    def controls(self):
        if self.p(0.15):
            every = bytearray(MARKABLE)
            self.r.shuffle(every)
            return bytes(every)
        return b"".join(self.pick([bytes([self.pick(MARKABLE)])] + OTHER_CONTROLS) for _ in range(self.r.randint(1, 3)))

    def atom(self):
        what = self.weighted([(5, "word"), (2, "split"), (3, "raw"), (1.5, "kept"), (1, "broken"), (0.5, "misspelt"),
                              (1, "raw-in-word"), (1, "controls"), (0.7, "bare-label"), (0.7, "plus"), (0.7, "soup"),
                              (1, "ascii"), (0.5, "bad-utf8"), (0.5, "latin-word")])
        if what == "word":
            return [self.encoded_word()]
        if what == "split":
            return self.split_words()
        if what == "raw":
            return [self.raw_text()]
        if what == "kept":
            return [self.kept_word()]
        if what == "broken":
            return [self.broken_word()]
        if what == "misspelt":
            return [self.misspelt_word()]
        if what == "raw-in-word":
            return [self.word_with_raw_payload()]
        if what == "controls":
            return [self.controls()]
        if what == "bare-label":
            return [self.pick(BARE_LABELS)]
        if what == "plus":
            return [self.pick([b"+", b"a+b", b"+-", b"+AGQ-"])]
        if what == "soup":
            return [self.pick(SOUP)]
        if what == "bad-utf8":
            return [self.pick(BAD_UTF8)]
        if what == "latin-word":
            return [self.encoded_word("café crème", self.pick(["ISO-8859-1", "iso-8859-1"]), "latin-1", None, None)]
        return [self.pick(gen_mails.ASCII_WORDS).encode("ascii")]

    def line(self):
        atoms = []
        for _ in range(self.r.randint(1, 7)):
            atoms.extend(self.atom())
        return self.join_atoms(atoms, 0.3)

    def quoted(self, value):
        return b'"' + value.replace(b'"', b"") + b'"'

    def mail(self):
        fields = [b"From: " + self.line() + b" <" + self.address_bytes() + b">", b"To: " + self.address_bytes(),
                  b"Date: Mon, 1 Jan 2024 09:00:00 +0900"]
        for _ in range(self.r.randint(1, 3)):
            name = self.pick([b"Subject", b"Subject", b"X-Comment", b"Organization", b"Keywords", b"Cc"])
            fields.append(name + b": " + self.line())
        fields.append(b"MIME-Version: 1.0")
        body = self.body_text(self.charset(False))
        if self.p(0.5):
            key = self.pick(["jis", "sjis", "utf8", "euc"])
            head = CRLF.join(fields + [b"Content-Type: text/plain; charset=" + self.label(key).encode("ascii")])
            return head + CRLF + CRLF + self.encode(self.phrase(key), key) + CRLF
        b = b"hdr-lines-boundary"
        text_key = self.pick(["jis", "sjis", "utf8"])
        attachment = [b"Content-Type: application/octet-stream; name=" + self.quoted(self.line()),
                      b"Content-Transfer-Encoding: base64",
                      b"Content-Disposition: attachment; filename=" + self.quoted(self.line())]
        out = CRLF.join(fields + [b'Content-Type: multipart/mixed; boundary="' + b + b'"']) + CRLF + CRLF
        out += b"--" + b + CRLF + b"Content-Type: text/plain; charset=" + self.label(text_key).encode("ascii") + CRLF + CRLF
        out += body + CRLF
        out += b"--" + b + CRLF + CRLF.join(attachment) + CRLF + CRLF + b"QUJDREVGRw==" + CRLF
        return out + b"--" + b + b"--" + CRLF


def make_mail(seed, index):
    g = HeaderGen(random.Random("%s/%d/header-lines" % (seed, index)))
    data = g.mail()
    data = g.line_ends(data)
    if g.p(0.03):
        data = g.nul_bytes(data)
    return data


def main():
    mail_writer.write_mails(__doc__.split("\n")[0], 1000, lambda seed, i: ("header-lines", make_mail(seed, i)),
                            "gen_header_lines")


if __name__ == "__main__":
    main()
