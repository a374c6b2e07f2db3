#!/usr/bin/env python3
"""Writes mails whose base64 bodies hold runs of blanks longer than the body stream holds back, for the
differential check.

A base64 "." line trims the blanks before it; the stream holds a run back only up to 64 KB and must
still learn which longer runs a "." line takes. Each body mixes text (Shift_JIS, UTF-8, ISO-2022-JP,
EUC-JP) with runs of 60-200 KB of spaces, tabs, CR, LF or CR LF, each followed by a "." line, by more
text, or by the body's end, under several labels, in single-part mails, text parts and embedded
messages. Mail number I of seed S is drawn from its own random stream. Files are named
sSEED-NNNNN-blank-runs.eml. Standard library only.

Usage: gen_blank_runs.py --seed S --count N --out DIR [--print-paths]
"""
import base64
import random
import mail_writer

CRLF = b"\r\n"
TEXTS = {"Shift_JIS": "会議の資料です。".encode("cp932"), "UTF-8": "会議の資料です。".encode("utf-8"),
         "ISO-2022-JP": "会議の資料です。".encode("iso2022_jp"), "EUC-JP": "会議の資料です。".encode("euc_jp"),
         None: b"plain text"}
BLANKS = [b" ", b"\t", b"\r", b"\n", b"\r\n", b" \t"]


def body(r, label):
    lines = []

    def add(data):
        for i in range(0, len(data), 57):
            lines.append(base64.b64encode(data[i:i + 57]))

    for _ in range(r.randint(1, 4)):
        add(TEXTS[label] * r.randint(1, 3))
        run = r.choice(BLANKS) * (r.randint(60000, 200000) // 2)
        if r.random() < 0.3:
            run = run[:65536 + r.randint(-2, 2)]  # about as long as the stream holds back
        add(run)
        after = r.choice(["dot", "dot", "text", "end"])
        if after == "dot":
            lines.append(b".")
        elif after == "end":
            break
    return CRLF.join(lines) + CRLF


def part(r):
    label = r.choice(list(TEXTS))
    head = b"Content-Type: text/plain" + (b"; charset=" + label.encode() if label else b"")
    return head + CRLF + b"Content-Transfer-Encoding: base64" + CRLF + CRLF + body(r, label)


def make_mail(seed, i):
    r = random.Random("%s/%d/blank-runs" % (seed, i))
    top = CRLF.join([b"From: a@example.jp", b"To: b@example.jp", b"Subject: blanks", b"MIME-Version: 1.0"]) + CRLF
    kind = r.choice(["single", "multipart", "forward"])
    if kind == "single":
        return top + part(r)
    inner = part(r) if kind == "multipart" else (b"Content-Type: message/rfc822" + CRLF + CRLF + top + part(r))
    return (top + b'Content-Type: multipart/mixed; boundary="b"' + CRLF + CRLF + b"--b" + CRLF + part(r) + CRLF +
            b"--b" + CRLF + inner + CRLF + b"--b--" + CRLF)


def main():
    mail_writer.write_mails(__doc__.split("\n")[0], 40, lambda seed, i: ("blank-runs", make_mail(seed, i)),
                            "gen_blank_runs")


if __name__ == "__main__":
    main()
