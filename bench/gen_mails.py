#!/usr/bin/env python3
"""Writes the large benchmark mails, byte for byte the same on every run, and a marker list per mail.

Each mail NAME.eml in the output folder gets NAME.markers.json: the marker sentences placed in it,
which check_markers.py then looks for in a decoder's output. Numbered markers ("prefix", a number,
"suffix") run through every text part at fixed intervals, so a decoder that stops early, skips a part
or leaves a part encoded is caught, not just one that does nothing.

Names: a10 a20 a40 (single-part base64 UTF-8), b10 b20 b40 (multipart/mixed), c (one Subject of
20,000 encoded words), d (5,000 small text parts), e10 e20 e40 (single-part ISO-2022-JP 7bit),
small (a short mail for start-up time), and the hostile inputs h-line, h-boundaries, h-words,
h-random, h-header, h-preamble (each also with the suffix "-half" at half the size). The number after a, b and e
is the mail's size in MB (10^6 bytes). Standard library only.
"""
import argparse
import base64
import json
import os
import random
import sys

MB = 1_000_000
CRLF = b"\r\n"

# Vocabulary for the filler text. Every character is in JIS X 0208 and encodes to the same bytes under
# shift_jis and cp932, so one marker list serves every output code (checked in check_vocabulary).
SUBJECTS = ["私たち", "会議室", "新しい計画", "東京の支店", "開発部", "山田さん", "先週の報告書", "この資料",
            "来月の予定", "担当者", "営業所", "お客様", "本日の議題", "試験結果", "改善案", "次回の打合せ",
            "システム", "データベース", "メール", "サーバー", "プログラム", "文字コード"]
OBJECTS = ["見積書を", "日程を", "費用を", "手順を", "仕様を", "進捗を", "問題点を", "結論を", "資料を",
           "連絡先を", "設定を", "変更点を", "課題を", "要望を", "記録を", "品質を"]
VERBS = ["確認しました", "送ります", "検討します", "まとめました", "修正しました", "お知らせします",
         "調整しています", "説明します", "準備しました", "共有します", "報告します", "受け取りました"]
EXTRAS = ["", "", "", "念のため", "取り急ぎ", "改めて", "引き続き", "なお、", "また、", "ただし、"]
ENDINGS = ["。", "。", "。", "ね。", "よ。", "！", "？"]
ASCII_BITS = ["", "", "", "", " (ver 2.1)", " PDF", " 10:30", " No.42", " http://example.jp/", " ID=7"]


def check_vocabulary(words):
    for w in words:
        for enc in ("iso2022_jp", "euc_jp", "shift_jis", "cp932", "utf-8"):
            w.encode(enc)
        assert w.encode("shift_jis") == w.encode("cp932"), w


def sentence_pool(seed, size=4096):
    rng = random.Random(seed)
    pool = []
    for _ in range(size):
        s = (rng.choice(EXTRAS) + rng.choice(SUBJECTS) + "は" + rng.choice(OBJECTS) + rng.choice(VERBS)
             + rng.choice(ASCII_BITS) + rng.choice(ENDINGS))
        pool.append(s)
    check_vocabulary(pool)
    return pool


class TextLines:
    """Endless deterministic Japanese lines with a numbered marker every `every` lines (the first
    line is a marker)."""

    def __init__(self, seed, prefix, suffix="番目の標識文です。", every=500):
        self.rng = random.Random(seed)
        self.pool = sentence_pool(seed)
        self.prefix, self.suffix, self.every = prefix, suffix, every
        self.count = 0     # markers emitted
        self.line_no = 0
        check_vocabulary([prefix, suffix])

    def marker(self):
        m = f"{self.prefix}{self.count:06d}{self.suffix}"
        self.count += 1
        return m

    def next(self):
        if self.line_no % self.every == 0:
            line = self.marker()
        else:
            n = self.rng.randint(1, 3)
            line = "".join(self.rng.choice(self.pool) for _ in range(n))
        self.line_no += 1
        return line

    def group(self, kind="body"):
        return {"prefix": self.prefix, "suffix": self.suffix, "count": self.count, "kind": kind}


def encode_lines_to(lines, encoding, target_bytes, end_marker=True):
    """Encodes lines (CR LF after each) until the text reaches target_bytes; the last line is a
    marker. ISO-2022-JP lines are encoded one by one, so each ends back in ASCII."""
    out = []
    total = 0
    while total < target_bytes:
        b = lines.next().encode(encoding) + CRLF
        out.append(b)
        total += len(b)
    if end_marker:
        out.append(lines.marker().encode(encoding) + CRLF)
    return b"".join(out)


def b64_body(data):
    return base64.encodebytes(data).replace(b"\n", CRLF)


def encoded_word(text, charset="ISO-2022-JP", codec="iso2022_jp"):
    return "=?%s?B?%s?=" % (charset, base64.b64encode(text.encode(codec)).decode("ascii"))


def qp_encode(data, width=76):
    """Quoted-printable with soft breaks; each CR LF of the input stays a hard break."""
    out_lines = []
    for raw in data.split(CRLF):
        cur = []
        cur_len = 0
        for i, byte in enumerate(raw):
            last = i == len(raw) - 1
            if (33 <= byte <= 126 and byte != 61) or (byte == 32 and not last):
                tok = bytes([byte])
            else:
                tok = b"=%02X" % byte
            if cur_len + len(tok) > width - 1:
                out_lines.append(b"".join(cur) + b"=")
                cur, cur_len = [], 0
            cur.append(tok)
            cur_len += len(tok)
        out_lines.append(b"".join(cur))
    return CRLF.join(out_lines)


def top_header(name, content_lines, subject_text):
    subject = encoded_word(subject_text)
    h = [
        "Return-Path: <sender@example.jp>",
        "Received: from mx1.example.jp (mx1.example.jp [192.0.2.10])",
        "\tby mail.example.com with ESMTP id bench%s; Mon, 1 Jan 2024 09:00:00 +0900" % name,
        "From: %s <sender@example.jp>" % encoded_word("性能試験の送り主"),
        "To: recipient@example.com",
        "Subject: %s" % subject,
        "Date: Mon, 1 Jan 2024 09:00:00 +0900",
        "Message-ID: <bench-%s@example.jp>" % name,
        "MIME-Version: 1.0",
    ] + content_lines
    return ("\r\n".join(h) + "\r\n\r\n").encode("ascii")


def subject_marker(name):
    return "件名標識：性能試験メール" + name.upper()


class Mail:
    def __init__(self, name):
        self.name = name
        self.groups = []
        self.strings = []
        self.parts = []

    def write(self, folder):
        path = os.path.join(folder, self.name + ".eml")
        with open(path, "wb") as f:
            for p in self.parts:
                f.write(p)
        with open(os.path.join(folder, self.name + ".markers.json"), "w", encoding="utf-8") as f:
            json.dump({"mail": self.name, "groups": self.groups, "strings": self.strings}, f,
                      ensure_ascii=False, indent=1)
        return path


def with_subject(mail):
    mail.strings.append({"text": subject_marker(mail.name), "kind": "header"})
    return subject_marker(mail.name)


def mail_a(name, size):
    m = Mail(name)
    head = top_header(name, ['Content-Type: text/plain; charset="UTF-8"', "Content-Transfer-Encoding: base64"],
                      with_subject(m))
    lines = TextLines(1001, "【本文Ａ】")
    raw = encode_lines_to(lines, "utf-8", (size - len(head)) * 57 // 78 - 200)
    m.parts = [head, b64_body(raw)]
    m.groups.append(lines.group())
    return m


def mail_e(name, size):
    m = Mail(name)
    head = top_header(name, ['Content-Type: text/plain; charset="ISO-2022-JP"', "Content-Transfer-Encoding: 7bit"],
                      with_subject(m))
    lines = TextLines(5005, "【本文Ｅ】")
    m.parts = [head, encode_lines_to(lines, "iso2022_jp", size - len(head) - 200)]
    m.groups.append(lines.group())
    return m


BOUNDARY = "----=_Part_Bench_0123456789"


def mail_b(name, size):
    m = Mail(name)
    head = top_header(name, ["Content-Type: multipart/mixed;", ' boundary="%s"' % BOUNDARY], with_subject(m))
    quarter = (size - len(head)) // 4 - 600
    delim = ("--" + BOUNDARY + "\r\n").encode("ascii")
    parts = [head, b"This is a multi-part message in MIME format.\r\n\r\n"]

    jis = TextLines(2001, "【第一部ＪＩＳ】")
    parts += [delim, b'Content-Type: text/plain; charset="ISO-2022-JP"\r\nContent-Transfer-Encoding: 7bit\r\n\r\n',
              encode_lines_to(jis, "iso2022_jp", quarter), CRLF]
    utf = TextLines(2002, "【第二部ＵＴＦ】")
    parts += [delim, b'Content-Type: text/plain; charset="UTF-8"\r\nContent-Transfer-Encoding: base64\r\n\r\n',
              b64_body(encode_lines_to(utf, "utf-8", quarter * 57 // 78)), CRLF]
    m.groups += [jis.group(), utf.group()]

    rng = random.Random(2003)
    name2047 = "添付資料その一の計算表.xls"
    word = encoded_word(name2047)
    parts += [delim, ('Content-Type: application/vnd.ms-excel;\r\n name="%s"\r\n'
                      "Content-Transfer-Encoding: base64\r\n"
                      'Content-Disposition: attachment;\r\n filename="%s"\r\n\r\n' % (word, word)).encode("ascii"),
              b64_body(rng.randbytes(quarter * 57 // 78)), CRLF]
    m.strings.append({"text": "添付資料その一の計算表", "kind": "name"})
    name2231 = "添付資料その二の報告書.pdf".encode("utf-8")
    pct = "".join("%%%02X" % c if c >= 0x80 or c in b" %*'()<>@,;:\\\"/[]?=" else chr(c) for c in name2231)
    parts += [delim, ("Content-Type: application/pdf\r\n"
                      "Content-Transfer-Encoding: base64\r\n"
                      "Content-Disposition: attachment;\r\n filename*=UTF-8''%s\r\n\r\n" % pct).encode("ascii"),
              b64_body(rng.randbytes(quarter * 57 // 78)), CRLF]
    parts.append(("--" + BOUNDARY + "--\r\n").encode("ascii"))
    m.parts = parts
    return m


def mail_c(name, words=20000):
    m = Mail(name)
    prefix, suffix = "見出し語", "号の件名"
    lines = ["Subject: " + encoded_word(f"{prefix}{0:05d}{suffix}")]
    for i in range(1, words):
        lines.append(" " + encoded_word(f"{prefix}{i:05d}{suffix}"))
    m.groups.append({"prefix": prefix, "suffix": suffix, "count": words, "kind": "header", "digits": 5})
    subject = "\r\n".join(lines)
    head = [
        "Return-Path: <sender@example.jp>",
        "From: %s <sender@example.jp>" % encoded_word("性能試験の送り主"),
        "To: recipient@example.com",
        subject,
        "Date: Mon, 1 Jan 2024 09:00:00 +0900",
        "Message-ID: <bench-c@example.jp>",
        "MIME-Version: 1.0",
        'Content-Type: text/plain; charset="ISO-2022-JP"',
        "Content-Transfer-Encoding: 7bit",
    ]
    body = "本文標識：件名だけが長いメールです。"
    m.strings.append({"text": body, "kind": "body"})
    m.parts = [("\r\n".join(head) + "\r\n\r\n").encode("ascii"), body.encode("iso2022_jp") + CRLF]
    return m


def mail_d(name, count=5000):
    m = Mail(name)
    head = top_header(name, ["Content-Type: multipart/mixed;", ' boundary="%s"' % BOUNDARY], with_subject(m))
    rng = random.Random(4004)
    pool = sentence_pool(4004, 512)
    prefix, suffix = "部品", "の標識文です。"
    delim = ("--" + BOUNDARY + "\r\n").encode("ascii")
    parts = [head, b"Preamble.\r\n"]
    for i in range(count):
        text = [f"{prefix}{i:05d}{suffix}"] + ["".join(rng.choice(pool) for _ in range(2))
                                               for _ in range(rng.randint(2, 6))]
        kind = i % 4
        if kind == 0:
            hdr = 'Content-Type: text/plain; charset="ISO-2022-JP"\r\nContent-Transfer-Encoding: 7bit'
            body = b"".join(t.encode("iso2022_jp") + CRLF for t in text)
        elif kind == 1:
            hdr = 'Content-Type: text/plain; charset="UTF-8"\r\nContent-Transfer-Encoding: base64'
            body = b64_body("\r\n".join(text).encode("utf-8") + CRLF)
        elif kind == 2:
            hdr = 'Content-Type: text/plain; charset="Shift_JIS"\r\nContent-Transfer-Encoding: quoted-printable'
            body = qp_encode("\r\n".join(text).encode("shift_jis")) + CRLF
        else:
            hdr = 'Content-Type: text/plain; charset="EUC-JP"\r\nContent-Transfer-Encoding: 8bit'
            body = b"".join(t.encode("euc_jp") + CRLF for t in text)
        parts += [delim, hdr.encode("ascii") + b"\r\n\r\n", body, CRLF]
    parts.append(("--" + BOUNDARY + "--\r\n").encode("ascii"))
    m.groups.append({"prefix": prefix, "suffix": suffix, "count": count, "kind": "body", "digits": 5})
    m.parts = parts
    return m


def mail_small(name):
    m = Mail(name)
    head = top_header(name, ['Content-Type: text/plain; charset="ISO-2022-JP"', "Content-Transfer-Encoding: 7bit"],
                      with_subject(m))
    lines = TextLines(6006, "【短文】", every=10)
    m.parts = [head, encode_lines_to(lines, "iso2022_jp", 2000)]
    m.groups.append(lines.group())
    return m


# Hostile inputs: no markers beyond the subject; what counts is time and memory.

def hostile_line(name, size):
    m = Mail(name)
    head = top_header(name, ['Content-Type: text/plain; charset="ISO-2022-JP"'], with_subject(m))
    pool = sentence_pool(7007, 256)
    chunk = "".join(pool).encode("iso2022_jp")
    n = size - len(head) - 2
    m.parts = [head, (chunk * (n // len(chunk) + 1))[:n], CRLF]
    return m


def hostile_boundaries(name, lines=1_000_000):
    m = Mail(name)
    head = top_header(name, ["Content-Type: multipart/mixed;", ' boundary="%s"' % BOUNDARY], with_subject(m))
    m.parts = [head, ("--" + BOUNDARY + "\r\n").encode("ascii") * lines]
    return m


def hostile_words(name, words=100_000):
    m = Mail(name)
    rng = random.Random(8008)
    pool = sentence_pool(8008, 256)
    w = []
    for i in range(words):
        t = rng.choice(pool)[:12]
        if i % 3 == 0:
            w.append(encoded_word(t))
        elif i % 3 == 1:
            w.append(encoded_word(t, "UTF-8", "utf-8"))
        else:
            w.append("=?Shift_JIS?Q?%s?=" % "".join("=%02X" % c for c in t.encode("shift_jis")))
    subject = "Subject: " + " ".join(w)   # one physical line
    head = top_header(name, ['Content-Type: text/plain; charset="ISO-2022-JP"'], "x")
    head = head.replace(b"Subject: " + encoded_word("x").encode("ascii"), subject.encode("ascii"))
    m.parts = [head, "本文です。".encode("iso2022_jp") + CRLF]
    return m


def hostile_random(name, size):
    m = Mail(name)
    head = top_header(name, ["Content-Type: text/plain", "Content-Transfer-Encoding: base64"], with_subject(m))
    m.parts = [head, b64_body(random.Random(9009).randbytes((size - len(head)) * 57 // 78))]
    return m


def hostile_header(name, lines=200_000):
    """One part whose header runs to many lines before its Content-Type."""
    m = Mail(name)
    head = top_header(name, ["Content-Type: multipart/mixed;", ' boundary="%s"' % BOUNDARY], with_subject(m))
    delim = ("--" + BOUNDARY + "\r\n").encode("ascii")
    filler = b"".join(b"X-Filler-%07d: some header text to make the part header long\r\n" % i for i in range(lines))
    m.parts = [head, delim, filler, b'Content-Type: text/plain; charset="ISO-2022-JP"\r\n\r\n',
               "本文です。".encode("iso2022_jp") + CRLF, ("--" + BOUNDARY + "--\r\n").encode("ascii")]
    return m


def hostile_preamble(name, lines=200_000):
    """A multipart mail whose preamble, before the first boundary, runs to many header-like lines."""
    m = Mail(name)
    head = top_header(name, ["Content-Type: multipart/mixed;", ' boundary="%s"' % BOUNDARY], with_subject(m))
    filler = b"Content-Type: text/plain\r\n" * lines + b"charset=iso-2022-jp\r\n"
    m.parts = [head, filler, ("--" + BOUNDARY + "\r\n").encode("ascii"),
               b'Content-Type: text/plain; charset="ISO-2022-JP"\r\n\r\n',
               "本文です。".encode("iso2022_jp") + CRLF, ("--" + BOUNDARY + "--\r\n").encode("ascii")]
    return m


def build(name):
    half = name.endswith("-half")
    base = name[:-5] if half else name
    div = 2 if half else 1
    if base[0] in "abe" and base[1:].isdigit():
        size = int(base[1:]) * MB
        return {"a": mail_a, "b": mail_b, "e": mail_e}[base[0]](name, size)
    table = {
        "c": lambda: mail_c(name),
        "d": lambda: mail_d(name),
        "small": lambda: mail_small(name),
        "h-line": lambda: hostile_line(name, 200 * MB // div),
        "h-boundaries": lambda: hostile_boundaries(name, 1_000_000 // div),
        "h-words": lambda: hostile_words(name, 100_000 // div),
        "h-random": lambda: hostile_random(name, 100 * MB // div),
        "h-header": lambda: hostile_header(name, 200_000 // div),
        "h-preamble": lambda: hostile_preamble(name, 200_000 // div),
    }
    if base not in table:
        raise SystemExit("gen_mails: unknown mail name %r" % name)
    return table[base]()


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("names", nargs="*", default=["a20", "b20", "c", "d", "e10", "small"])
    ap.add_argument("--out", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "out"))
    ap.add_argument("--force", action="store_true", help="rewrite mails that exist already")
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    me = os.path.getmtime(os.path.abspath(__file__))
    for name in args.names:
        path = os.path.join(args.out, name + ".eml")
        if not args.force and os.path.exists(path) and os.path.getmtime(path) > me and \
                os.path.exists(os.path.join(args.out, name + ".markers.json")):
            continue
        build(name).write(args.out)
        print("gen_mails: wrote %s (%d bytes)" % (path, os.path.getsize(path)), file=sys.stderr)


if __name__ == "__main__":
    main()
