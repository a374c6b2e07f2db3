#!/usr/bin/env python3
"""Writes a benchmark archive: a Maildir of mails of 2 to 50 KB and the same mails as one mbox
(mboxrd: body lines starting with ">*From " get one more '>'), byte for byte the same on every run.

The mails are mixed like those of tests/data: ISO-2022-JP 7bit, UTF-8 base64, Shift_JIS
quoted-printable and EUC-JP 8bit (with half-width kana) bodies; multipart/mixed with base64
attachments named by RFC 2047 and RFC 2231; multipart/alternative nested in multipart/mixed; and
broken mails: encoded words that split a character across a folded line, a misspelt charset label,
a raw ISO-2022-JP Subject, a missing closing boundary. Sizes are log-uniform between 2 and 50 KB, as
real archives hold more small mails than large ones.

Usage: gen_archive.py --maildir DIR --mbox FILE [--count N]     (default 50,000 mails)
       gen_archive.py --mbox FILE --bytes B                     (an mbox of about B bytes only)
Standard library only.
"""
import argparse
import base64
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gen_mails import b64_body, encoded_word, qp_encode, sentence_pool  # noqa: E402

CRLF = b"\r\n"
POOL = sentence_pool(20240101)
HALFWIDTH = "ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄ"


def text_lines(rng, target, codec, halfwidth=False):
    """Japanese lines encoded in `codec`, CR LF after each, up to about target bytes."""
    out, total = [], 0
    while total < target:
        line = "".join(rng.choice(POOL) for _ in range(rng.randint(1, 2)))
        if halfwidth and rng.random() < 0.3:
            line += " " + "".join(rng.choice(HALFWIDTH) for _ in range(rng.randint(3, 10)))
        b = line.encode(codec) + CRLF
        out.append(b)
        total += len(b)
    return b"".join(out)


def header(rng, n, content_lines, subject=None, extra=()):
    subject = subject or "Subject: " + encoded_word(rng.choice(POOL)[:20])
    lines = [
        "Return-Path: <sender%d@example.jp>" % (n % 97),
        "Received: from mx%d.example.jp (mx.example.jp [192.0.2.%d])" % (n % 5, n % 250),
        "\tby mail.example.com with ESMTP id a%07d; Mon, 1 Jan 2024 09:00:00 +0900" % n,
        "From: %s <sender%d@example.jp>" % (encoded_word("送り主" + str(n % 97)), n % 97),
        "To: recipient@example.com",
        subject,
        "Date: Mon, 1 Jan 2024 09:%02d:%02d +0900" % (n // 60 % 60, n % 60),
        "Message-ID: <archive-%07d@example.jp>" % n,
        "MIME-Version: 1.0",
    ] + list(extra) + content_lines
    return ("\r\n".join(lines) + "\r\n\r\n").encode("ascii", "surrogateescape")


def body_jis(rng, size):
    return ['Content-Type: text/plain; charset="ISO-2022-JP"', "Content-Transfer-Encoding: 7bit"], \
        text_lines(rng, size, "iso2022_jp")


def body_utf8_b64(rng, size):
    return ['Content-Type: text/plain; charset="UTF-8"', "Content-Transfer-Encoding: base64"], \
        b64_body(text_lines(rng, size * 3 // 4, "utf-8"))


def body_sjis_qp(rng, size):
    return ["Content-Type: text/plain; charset=Shift_JIS", "Content-Transfer-Encoding: quoted-printable"], \
        qp_encode(text_lines(rng, size // 3, "cp932")) + CRLF


def body_euc(rng, size):
    return ["Content-Type: text/plain; charset=EUC-JP", "Content-Transfer-Encoding: 8bit"], \
        text_lines(rng, size, "euc_jp", halfwidth=True)


def attachment(rng, boundary, size):
    name = rng.choice(["見積書.pdf", "議事録.docx", "写真.jpg", "仕様書.xlsx"])
    if rng.random() < 0.5:
        disposition = 'Content-Disposition: attachment; filename="%s"' % encoded_word(name)
    else:
        quoted = "".join(c if c.isascii() and c.isalnum() or c == "." else "".join("%%%02X" % b for b in c.encode("utf-8"))
                         for c in name)
        disposition = "Content-Disposition: attachment; filename*=UTF-8''" + quoted
    data = rng.randbytes(max(size * 3 // 4, 16))
    return ("--%s\r\nContent-Type: application/octet-stream\r\nContent-Transfer-Encoding: base64\r\n%s\r\n\r\n"
            % (boundary, disposition)).encode("ascii") + b64_body(data)


def part(boundary, content_lines, body):
    return ("--%s\r\n" % boundary + "\r\n".join(content_lines) + "\r\n\r\n").encode("ascii") + body + CRLF


def mail_multipart(rng, n, size):
    boundary = "----=_Part_%07d" % n
    text_size = size // 3
    kind = rng.choice([body_jis, body_utf8_b64])
    body = part(boundary, *kind(rng, text_size)) + attachment(rng, boundary, size - text_size - 600)
    return header(rng, n, ["Content-Type: multipart/mixed;", ' boundary="%s"' % boundary]) + body + \
        ("--%s--\r\n" % boundary).encode("ascii")


def mail_nested(rng, n, size):
    outer, inner = "----=_Outer_%07d" % n, "----=_Inner_%07d" % n
    text = text_lines(rng, size // 4, "iso2022_jp")
    html = qp_encode(("<html><body><p>" + "".join(rng.choice(POOL) for _ in range(size // 400 + 1)) +
                      "</p></body></html>").encode("utf-8")) + CRLF
    alternative = part(inner, ['Content-Type: text/plain; charset="ISO-2022-JP"', "Content-Transfer-Encoding: 7bit"], text) + \
        part(inner, ['Content-Type: text/html; charset="UTF-8"', "Content-Transfer-Encoding: quoted-printable"], html) + \
        ("--%s--\r\n" % inner).encode("ascii")
    body = part(outer, ["Content-Type: multipart/alternative;", ' boundary="%s"' % inner], alternative) + \
        attachment(rng, outer, max(size - len(alternative) - 800, 200)) + ("--%s--\r\n" % outer).encode("ascii")
    return header(rng, n, ["Content-Type: multipart/mixed;", ' boundary="%s"' % outer]) + body


def mail_broken(rng, n, size):
    which = rng.randrange(4)
    if which == 0:
        # A Subject of UTF-8 encoded words folded over lines, one character split between two words.
        raw = rng.choice(POOL).encode("utf-8")
        cut = 4 if len(raw) > 6 else 1
        subject = "Subject: =?UTF-8?B?%s?=\r\n =?UTF-8?B?%s?=" % (base64.b64encode(raw[:cut]).decode(),
                                                               base64.b64encode(raw[cut:]).decode())
        lines, body = body_jis(rng, size)
        return header(rng, n, lines, subject=subject) + body
    if which == 1:
        lines, body = body_jis(rng, size)
        lines = [lines[0].replace("ISO-2022-JP", "ISO-2202-JP"), lines[1]]
        subject = "Subject: =?ISO-2202-JP?B?%s?=" % base64.b64encode(rng.choice(POOL).encode("iso2022_jp")).decode()
        return header(rng, n, lines, subject=subject) + body
    if which == 2:
        raw = rng.choice(POOL).encode("iso2022_jp").decode("ascii")
        lines, body = body_jis(rng, size)
        return header(rng, n, lines, subject="Subject: " + raw) + body
    boundary = "----=_Open_%07d" % n
    body = part(boundary, *body_sjis_qp(rng, size // 2)) + attachment(rng, boundary, size // 2)
    return header(rng, n, ["Content-Type: multipart/mixed;", ' boundary="%s"' % boundary]) + body


def mail_single(kind):
    def make(rng, n, size):
        lines, body = kind(rng, size)
        return header(rng, n, lines) + body
    return make


KINDS = [(30, mail_single(body_jis)), (15, mail_single(body_utf8_b64)), (10, mail_single(body_sjis_qp)),
         (10, mail_single(body_euc)), (15, mail_multipart), (10, mail_nested), (10, mail_broken)]


def mails(seed):
    """Endless (number, bytes) of mails, each of a size drawn log-uniformly from 2 to 50 KB."""
    rng = random.Random(seed)
    weights = [w for w, _ in KINDS]
    n = 0
    while True:
        n += 1
        size = int(math.exp(rng.uniform(math.log(2000), math.log(50000))))
        make = rng.choices([k for _, k in KINDS], weights)[0]
        yield n, make(rng, n, max(size - 900, 300))


def mbox_entry(mail):
    quoted = b"\n".join(b">" + line if line.lstrip(b">").startswith(b"From ") else line
                        for line in mail.split(b"\n"))
    return b"From archive@example.jp Mon Jan  1 09:00:00 2024\n" + quoted + b"\n"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--maildir")
    ap.add_argument("--mbox", required=True)
    ap.add_argument("--count", type=int, default=50000)
    ap.add_argument("--bytes", type=float)
    args = ap.parse_args()
    if args.maildir:
        for sub in ("cur", "new", "tmp"):
            os.makedirs(os.path.join(args.maildir, sub), exist_ok=True)
    total = 0
    with open(args.mbox, "wb") as mbox:
        for n, mail in mails(7):
            if args.bytes is not None:
                if total >= args.bytes:
                    break
            elif n > args.count:
                break
            if args.maildir:
                sub = "cur" if n % 10 < 8 else ("new" if n % 10 == 8 else "tmp")
                with open(os.path.join(args.maildir, sub, "%d.M%dP1.bench:2,S" % (1704067200 + n, n)), "wb") as f:
                    f.write(mail)
            entry = mbox_entry(mail)
            mbox.write(entry)
            total += len(entry)


if __name__ == "__main__":
    main()
