#!/usr/bin/env python3
"""Writes random mails with UTF-7 bodies for the differential check, byte for byte the same for a seed.

gen_mails.py draws UTF-7 now and then among every other charset; these mails are all UTF-7 bodies, in
the forms a UTF-7 body can take: labelled utf-7 or unicode-1-1-utf-7, in 7bit, 8bit, base64 (with
"." lines and blanks) and quoted-printable, as a message's body, a text part or an embedded message's
body, short and long (up to a few hundred KB). The text is Python's UTF-7 of Japanese and other
Unicode text with what mail does to it: runs left open or broken, stray "+", "~", "\\" and control
codes, 8-bit bytes, lone surrogates, byte-order marks, U+0000, ESC $ B raw or encoded, lone CR and
LF, blanks at the end. Mail I of seed S is drawn from its own stream ("S/utf7/I"). Standard library
only.

Usage: gen_utf7_mails.py --seed S --count N --out DIR [--print-paths]
"""
import base64
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gen_mails import JA_PHRASES, UNICODE_EXTRA, BAD_UTF7, ASCII_WORDS  # noqa: E402
import mail_writer

CRLF = b"\r\n"

# Pieces of UTF-7 written by hand: what the encoder never writes.
HAND_PIECES = [
    b"+", b"+-", b"1 + 1", b"a+b", b"+.", b"+~", b"~", b"\\", b"\x01", b"\x7f", b"\x0c", b"\t",
    b"+ZeU", b"+ZeU~", b"+ZeVnLIqe~", b"+ZeV", b"+ZeV-", b"+ZeV.", b"+AAA", b"+AAA-", b"+AAA~",
    b"+2D0-", b"+3AA-", b"+2D3eAA-", b"+2D3YPd4A-", b"+/v8-", b"+/v/+/w-", b"+IAs-", b"+AKI-", b"+rAA-",
    b"\x1b$B$3$s$K$A$O\x1b(B", b"+ABsAJABC-$3$s+ABsAKABC-", b"\x1b$B", b"\x1b", b"+ABs-",
    b"\r\n", b"\n", b"\r", b"\r\r\n", b" ", b"  \r\n", b"-", b"--", b"=", b"?", b".",
]
EIGHT_BIT = [b"\x80", b"\xff", b"\x93\xfa", b"\xe6\x97\xa5"]
LABELS = [b"utf-7", b"UTF-7", b"unicode-1-1-utf-7", b"UNICODE-1-1-UTF-7", b'"utf-7"']


def utf7(text):
    return text.encode("utf-7")


def content(r):
    """A UTF-7 text, mostly readable."""
    size = r.choice([1, 2, 3, 5, 10, 20, 40, 80]) if r.random() < 0.88 else r.choice([2000, 8000, 30000])
    damaged = r.random() < 0.5
    eight_bit = r.random() < 0.06
    parts = []
    for _ in range(size):
        x = r.random()
        if x < 0.45:
            parts.append(utf7(r.choice(JA_PHRASES)))
        elif x < 0.6:
            parts.append(utf7(r.choice(UNICODE_EXTRA)))
        elif x < 0.75:
            parts.append(r.choice(ASCII_WORDS).encode())
        elif x < 0.85:
            parts.append(r.choice([b" ", b"\r\n", b"\r\n", b"\n", b"  "]))
        elif damaged and x < 0.97:
            parts.append(r.choice(HAND_PIECES + BAD_UTF7))
        elif eight_bit:
            parts.append(r.choice(EIGHT_BIT))
        else:
            parts.append(utf7(r.choice(JA_PHRASES) + "\r\n"))
    text = b"".join(parts)
    if r.random() < 0.1:
        text = r.choice([b"+/v8-", b"+/v8", b"\r\n", b" "]) + text
    if r.random() < 0.15:
        text += r.choice([b"+", b"+ZeU", b"+ZeV", b"+AAA\x01 \x01\r\n", b"\x1b\r\n", b" \t\r\n\r\n", b"+2D0"])
    return text


def base64_lines(r, data):
    width = r.choice([76, 76, 64, 60, 72, 4, 57, 100])
    encoded = base64.b64encode(data)
    lines = [encoded[i:i + width] for i in range(0, len(encoded), width)] or [b""]
    out = []
    for line in lines:
        y = r.random()
        if y < 0.03:
            out.append(b".")
        elif y < 0.05:
            line = b" " + line + b" "
        elif y < 0.06:
            out.append(b"")
        out.append(line)
    if r.random() < 0.1:
        out.append(b".")
    return CRLF.join(out) + CRLF


def quoted_printable(r, data):
    out = bytearray()
    column = 0
    for b in data:
        if b in (13, 10):
            out.append(b)
            column = 0
            continue
        if b < 0x20 or b >= 0x7F or b == 0x3D or r.random() < 0.05:
            out += b"=%02X" % b
            column += 3
        else:
            out.append(b)
            column += 1
        if column > 60 and r.random() < 0.3:
            out += b"=" + (b"4" if r.random() < 0.02 else b"") + r.choice([b"\r\n", b"\r\n", b"\n"])
            column = 0
    return bytes(out)


def encoded_body(r, text):
    """(Content-Transfer-Encoding header or None, the body's bytes)."""
    kind = r.choice(["7bit", "8bit", "none", "base64", "base64", "quoted-printable", "quoted-printable"])
    if kind == "base64":
        return r.choice([b"base64", b"Base64", b"BASE64"]), base64_lines(r, text)
    if kind == "quoted-printable":
        return r.choice([b"quoted-printable", b"Quoted-Printable"]), quoted_printable(r, text)
    body = text if r.random() < 0.8 else text.replace(b"\r\n", b"\n")
    return (None if kind == "none" else kind.encode()), body


def text_entity(r):
    cte, body = encoded_body(r, content(r))
    head = [b"Content-Type: text/plain; charset=" + r.choice(LABELS)]
    if cte is not None:
        head.append(b"Content-Transfer-Encoding: " + cte)
    return head, body


def mail(r, i):
    headers = [b"From: sender@example.jp", b"To: someone@example.jp", b"Date: Mon, 15 Jan 2024 10:00:00 +0900",
               b"Message-ID: <utf7-%d@example.jp>" % i]
    subject = r.choice([b"UTF-7 body", b"=?utf-7?Q?+ZeVnLIqe-?=", b"=?unicode-1-1-utf-7?B?K1plVS0=?=", b"test"])
    headers.append(b"Subject: " + subject)
    headers.append(b"MIME-Version: 1.0")
    shape = r.choice(["single", "single", "multipart", "embedded"])
    if shape == "single":
        head, body = text_entity(r)
        return shape, CRLF.join(headers + head) + CRLF + CRLF + body
    boundary = b"b-%d" % i
    if shape == "multipart":
        parts = []
        for _ in range(r.randint(1, 3)):
            if r.random() < 0.75:
                head, body = text_entity(r)
            else:
                head, body = [b"Content-Type: text/plain; charset=iso-2022-jp"], b"\x1b$B$3$s\x1b(B hello\r\n"
            parts.append(CRLF.join(head) + CRLF + CRLF + body)
        kind = r.choice([b"mixed", b"alternative"])
        headers.append(b"Content-Type: multipart/" + kind + b'; boundary="' + boundary + b'"')
    else:
        head, body = text_entity(r)
        inner = CRLF.join([b"From: inner@example.jp", b"Subject: inner", b"MIME-Version: 1.0"] + head) + CRLF + CRLF + body
        first = b"Content-Type: text/plain; charset=us-ascii" + CRLF + CRLF + b"forwarded:" + CRLF
        embedded = b"Content-Type: message/rfc822" + CRLF + CRLF + inner
        parts = [first, embedded]
        headers.append(b'Content-Type: multipart/mixed; boundary="' + boundary + b'"')
    out = CRLF.join(headers) + CRLF + CRLF
    for p in parts:
        out += b"--" + boundary + CRLF + p + CRLF
    if r.random() < 0.9:
        out += b"--" + boundary + b"--" + CRLF
    return shape, out


def utf7_mail(seed, i):
    shape, data = mail(random.Random(f"{seed}/utf7/{i}"), i)
    return "utf7-" + shape, data


def main():
    mail_writer.write_mails(__doc__.splitlines()[0], 100, utf7_mail, "gen_utf7_mails")


if __name__ == "__main__":
    main()
