#!/usr/bin/env python3
"""Writes mails from phone carriers' senders, whose bodies hold the carriers' emoji codes, for the
differential check.

The sender's address (From:, now and then only Return-Path:) is at docomo, au (ezweb.ne.jp and its
subdomains, au.com) or SoftBank (softbank.ne.jp, i.softbank.jp, disney.ne.jp, vodafone.ne.jp
subdomains), now and then at none. Bodies are Shift_JIS text with codes of lead byte F0-F9 among the
phrases (ones the carriers' tables hold and ones they lack, a lead byte before a byte that is no trail,
a lead byte last), or UTF-8 text with the private-use code points cp932 gives those codes, under
Shift_JIS, UTF-8, EUC-JP, ISO-2022-JP, us-ascii or no label, in 8bit, base64 or quoted-printable.
Some bodies are long enough to reach the decoder in several pieces, so codes are cut between them;
some are tiny. Mails are single-part, multipart, or forward an embedded carrier mail. Mail number I of
seed S is drawn from its own random stream, so it is the same whatever --count is. Files are named
sSEED-NNNNN-carrier.eml. Standard library only; the vocabulary and helpers are gen_mails.py's.

Usage: gen_carrier_mails.py --seed S --count N --out DIR [--print-paths]
"""
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gen_mails  # noqa: E402
from gen_mails import CRLF, Gen  # noqa: E402
import mail_writer

CARRIER_DOMAINS = ["docomo.ne.jp", "ezweb.ne.jp", "x.ezweb.ne.jp", "au.com", "softbank.ne.jp", "d.vodafone.ne.jp",
                   "i.softbank.jp", "disney.ne.jp", "DoCoMo.ne.jp", "EZweb.ne.jp", "example.jp"]
BODY_LABELS = [(6, "Shift_JIS"), (1, "x-sjis"), (1, "Windows-31J"), (2, None), (2, "UTF-8"), (1, "EUC-JP"),
               (1, "ISO-2022-JP"), (1, "us-ascii")]


class CarrierGen(Gen):
    def code(self):
        """A two-byte code of lead byte F0-F9 (mostly one a carrier's table holds), or a lead byte alone."""
        lead = self.r.randint(0xF0, 0xF9) if self.p(0.9) else self.pick([0x81, 0x82, 0x88, 0xE0, 0xFC])
        how = self.weighted([(12, "pair"), (1, "lone"), (1, "before-break")])
        if how == "pair":
            trail = self.r.randint(0x40, 0xFC)
            if trail == 0x7F:
                trail = 0x80
            return bytes([lead, trail])
        if how == "lone":
            return bytes([lead]) + self.pick([b" ", b"\t", b"\x1b", b"!", b"\r\n"])
        return bytes([lead]) + CRLF

    def sjis_text(self, size):
        out = bytearray()
        while len(out) < size:
            if self.p(0.4):
                out += self.code()
            else:
                out += self.phrase("sjis").encode("cp932", errors="replace")
            if self.p(0.15):
                out += CRLF
        return bytes(out)

    def utf8_text(self, size):
        out = bytearray()
        while len(out) < size:
            if self.p(0.4):
                out += chr(self.r.randint(0xE000, 0xE757)).encode("utf-8")
            else:
                out += self.phrase("utf8").encode("utf-8")
            if self.p(0.15):
                out += CRLF
        return bytes(out)

    def body(self, label):
        size = self.weighted([(2, 3), (6, 200), (2, 3000), (1, 150000)])
        if self.p(0.05):
            data = self.code()[:self.r.randint(1, 2)]  # a tiny text: a code, or its lead byte alone
        elif label and label.lower().startswith("utf") and self.p(0.7):
            data = self.utf8_text(size)
        else:
            data = self.sjis_text(size)
        if self.p(0.1):
            data += bytes([self.r.randint(0xF0, 0xF9)])  # a lead byte last
        if self.p(0.2):
            data += self.pick([b"\r\n", b"  \r\n\r\n", b"\t"])
        return data

    def text_part(self):
        label = self.weighted(BODY_LABELS)
        cte = self.weighted([(3, "8bit"), (3, "base64"), (2, "qp"), (1, None)])
        head = [b"Content-Type: text/plain" + (b"; charset=" + label.encode() if label else b"")]
        if cte:
            head.append(self.cte_line(cte))
        data = self.body(label)
        return CRLF.join(head) + CRLF + CRLF + (self.encode_body(data, cte) if cte else data)

    def sender(self):
        local = self.pick(gen_mails.LOCALS)
        return ("%s@%s" % (local, self.pick(CARRIER_DOMAINS))).encode()

    def top(self):
        fields = []
        if self.p(0.85):
            fields.append(b"From: " + self.pick([b"", b"Taro <"]) + self.sender())
            if fields[-1].startswith(b"From: Taro <"):
                fields[-1] += b">"
        else:
            fields.append(b"From: undisclosed")
            fields.append(b"Return-Path: <" + self.sender() + b">")
        fields += [b"To: someone@example.jp", b"Subject: emoji", b"Date: Sun, 3 Jan 2027 10:00:00 +0900",
                   b"MIME-Version: 1.0"]
        return fields

    def mail(self, depth=0):
        kind = self.weighted([(5, "single"), (2, "multipart"), (1 if depth == 0 else 0, "forward")])
        fields = self.top()
        if kind == "single":
            return CRLF.join(fields) + CRLF + self.text_part()
        b = b"b%d" % self.r.randint(0, 99999)
        if kind == "multipart":
            parts = [self.text_part() for _ in range(self.r.randint(1, 3))]
        else:
            parts = [self.text_part(), b"Content-Type: message/rfc822" + CRLF + CRLF + self.mail(depth + 1)]
        body = b"".join(b"--" + b + CRLF + p + CRLF for p in parts) + b"--" + b + b"--" + CRLF
        return CRLF.join(fields + [b'Content-Type: multipart/mixed; boundary="' + b + b'"']) + CRLF + CRLF + body


def make_mail(seed, i):
    return CarrierGen(random.Random("%s/%d/carrier" % (seed, i))).mail()


def main():
    mail_writer.write_mails(__doc__.split("\n")[0], 500, lambda seed, i: ("carrier", make_mail(seed, i)),
                            "gen_carrier_mails")


if __name__ == "__main__":
    main()
