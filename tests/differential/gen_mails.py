#!/usr/bin/env python3
"""Writes random mail sources for the differential check, byte for byte the same for a given seed.

Mail number I of seed S is drawn from its own random stream (seeded with the text "S/I"), so it comes
out the same whatever --count is, and --only I writes just that one again. Files are named
sSEED-NNNNN-RECIPE.eml, where RECIPE names the kind of source that was drawn (single, multipart,
forward, headers, pasted, reason, not-mail, noise, mutated, large-..., and today: raw UTF-8 headers and
bodies, base64 lines cut inside a group, RFC 2231 names, text files attached). The sources are meant to be
hostile as well as typical: every encoded-word form and charset label the decoder knows or should
pass through, folds in all the places a header can be folded, multipart trees with broken
boundaries, transfer encodings with damaged lines, mixed line ends and NUL bytes. Standard library
only.

Usage: gen_mails.py --seed S --count N --out DIR [--only I[,I...]] [--print-paths]
"""
import argparse
import base64
import binascii
import os
import random
import sys

CRLF = b"\r\n"

# --- Vocabulary -------------------------------------------------------------------------------------

# Every phrase here is in JIS X 0208, so it encodes in all Japanese charsets.
JA_PHRASES = [
    "会議", "資料の送付", "打ち合わせ", "確認しました", "お世話になっております", "山田太郎", "鈴木一郎",
    "東京都千代田区", "見積書", "請求書", "添付ファイル", "議事録", "来週の予定表", "ご連絡", "よろしくお願いします",
    "株式会社サンプル", "開発部", "営業部", "報告書", "カタカナ", "テスト", "メール", "ひらがな", "全角ＡＢＣ１２３",
    "【重要】", "「案内」", "『書名』", "・", "…", "〜", "ギリシャαβγ", "キリルДЖ", "罫線┌─┐", "＃＄％＆",
    "表", "ソ", "能", "予", "十", "申", "噂", "貼付", "ー", "―", "−", "～", "∥", "￥", "＼", "ヴ", "ヶ",
]
# Characters that only some charsets carry.
CP932_EXTRA = ["①②③", "㈱", "Ⅳ", "ｶﾀｶﾅ", "ﾊﾝｶｸｶﾞ", "≒≡", "髙﨑"]
EUC_EXTRA = ["ｶﾀｶﾅ", "丂", "ﾃｽﾄ"]
# Beyond JIS X 0208 and cp932: characters with a close cp932 reading (wave dash, em dash, broken bar,
# minus, cent...), ones without (emoji, Hangul: geta), and invisible ones that vanish (soft hyphen,
# zero-width space, byte-order mark).
UNICODE_EXTRA = ["😀", "𠮷野家", "café", "①", "～", "〜", "‖", "—", "¦", "−", "¢£¬", "한국어", "中文简体", "Ω≈ç",
                 "\u00a0", "\u200b", "\u00ad", "\ufeff", "髙", "ｶﾀｶﾅ", "\u3164", "C:\\a+b~c"]
# Byte runs that are not valid UTF-8 or UTF-7: truncated and overlong sequences, surrogates, runs of
# base64 left open.
BAD_UTF8 = [b"\xff", b"\xc3", b"\xe3\x81", b"\xed\xa0\x80", b"\xf4\x90\x80\x80", b"\xc0\xaf", b"\x80\x80", b"\xef\xbb\xbf"]
BAD_UTF7 = [b"+", b"+-", b"+AAA-", b"+2D3eAA-", b"+2D0-", b"+ZeVnLIqe", b"+/v8", b"-+-"]
ASCII_WORDS = [
    "Re:", "Fwd:", "meeting", "2024/01/15", "(ver 2.1)", "No.42", "PDF", "http://example.jp/a?b=c", "a+b=c",
    "50%", "?", "_", '"quoted"', "[ML:123]", "<tag>", "x", "test", "Hello", "=", "==", "?=", "=?", "~", ";", "-",
]

CODECS = {"jis": "iso2022_jp", "euc": "euc_jp", "sjis": "cp932", "utf7": "utf-7", "utf8": "utf-8"}

# Charset labels as they appear in "charset=" and in encoded words, with the codec used for the bytes.
LABELS = {
    "jis": ["ISO-2022-JP", "iso-2022-jp", "Iso-2022-Jp", "ISO-2022-jp"],
    "euc": ["EUC-JP", "euc-jp", "Euc-Jp", "x-euc-jp"],
    "sjis": ["Shift_JIS", "shift_jis", "SHIFT_JIS", "SHIFT-JIS", "shift-jis", "x-sjis", "Windows-31J", "CP932"],
    "utf7": ["UTF-7", "utf-7", "unicode-1-1-utf-7", "UNICODE-1-1-UTF-7"],
    "utf8": ["UTF-8", "utf-8", "Utf-8", "utf8"],
}
# Labels that no step of the decoder knows; their words must pass through.
FOREIGN = [("GB2312", "gb2312", "中文邮件"), ("gb2312", "gb2312", "简体"), ("KS_C_5601-1987", "euc_kr", "한국어"),
           ("Big5", "big5", "繁體中文"), ("ISO-8859-1", "latin-1", "café crème"), ("windows-1252", "cp1252", "naïve"),
           ("us-ascii", "ascii", "plain"), ("X-UNKNOWN", "latin-1", "???"), ("JAPANESE_EUC", "euc_jp", "日本語"),
           ("ISO-2022-JP-2", "iso2022_jp_2", "日本語")]

DOMAINS = ["example.jp", "example.co.jp", "mail.example.com", "ml.example.ne.jp", "xn--wgv71a.example"]
LOCALS = ["suzuki", "yamada.taro", "info", "a_b-c", "user+tag", "sales", "no-reply", "k.tanaka"]
MIME_TYPES = ["application/octet-stream", "application/pdf", "image/png", "image/jpeg", "application/zip",
              "application/vnd.ms-excel", "application/msword", "audio/x-wav", "application/x-lzh-compressed"]
FILE_EXTS = [".txt", ".pdf", ".xls", ".docx", ".png", ".jpg", ".zip", ".lzh", ""]

# Fragments that mean something to the decoder, for token soups and mutations.
SOUP = [b"=?", b"?=", b"?B?", b"?b?", b"?Q?", b"?q?", b"=?ISO-2022-JP?B?", b"=?UTF-8?B?", b"=?ISO-2202-JP?Q?",
        b"=?utf-7?", b"=?shift_jis?", b"\x1b$B", b"\x1b(B", b"\x1b(J", b"\x1b(I", b"\x1b$@", b"boundary=",
        b'boundary="', b"charset=", b"charset=utf-8", b"charset=iso-2022-jp", b"--", b"\r\n", b"\n", b"\r",
        b"\r\n\r\n", b" ", b"\t", b"Content-Type: ", b"text/plain", b"multipart/mixed; ", b"message/rfc822",
        b"Content-Transfer-Encoding: base64", b"Content-Transfer-Encoding: quoted-printable", b"name=",
        b"filename*=", b"filename*0*=", b"Subject: ", b"From: ", b"To: ", b"Received: ", b"Return-Path: ",
        b"=", b"=\r\n", b"=3D", b"=1B", b"\x81\x97", b"\x97\x9d\x97R \x81F", b".", b"\x00", b"\xff", b"\x82",
        b"\x8e", b"\x8f", b"+", b"-", b"+AGQ-", b"\xe3\x81\x82", b"AAAA", b"====", b";", b'"', b"\x1b", b"%", b"*"]


class Gen:
    """One mail's random choices; every helper draws from the mail's own stream."""

    def __init__(self, rng):
        self.r = rng

    # --- small draws ---
    def p(self, prob):
        return self.r.random() < prob

    def pick(self, seq):
        return seq[self.r.randrange(len(seq))]

    def weighted(self, table):
        total = sum(w for w, _ in table)
        x = self.r.random() * total
        for w, v in table:
            x -= w
            if x < 0:
                return v
        return table[-1][1]

    def phrase(self, cs=None, words=None):
        """A short text of Japanese phrases and ASCII words; cs adds characters only that charset has."""
        n = words or self.r.randint(1, 5)
        out = []
        for _ in range(n):
            k = self.r.random()
            if k < 0.6:
                out.append(self.pick(JA_PHRASES))
            elif k < 0.85:
                out.append(self.pick(ASCII_WORDS))
            elif cs == "sjis":
                out.append(self.pick(CP932_EXTRA))
            elif cs == "euc":
                out.append(self.pick(EUC_EXTRA))
            elif cs in ("utf7", "utf8"):
                out.append(self.pick(UNICODE_EXTRA))
            else:
                out.append(self.pick(JA_PHRASES))
        sep = self.pick(["", "", " ", "　"])
        return sep.join(out)

    def text_lines(self, cs, lines=None):
        return [self.phrase(cs, self.r.randint(1, 8)) if not self.p(0.12) else "" for _ in range(lines or self.r.randint(1, 12))]

    def charset(self, allow_foreign=True, big=False):
        if big:      # large texts: UTF-8 above all, which takes its own path past 64 KB
            return self.weighted([(3, "jis"), (1, "euc"), (2, "sjis"), (1, "utf7"), (5, "utf8")])
        return self.weighted([(5, "jis"), (2, "euc"), (3, "sjis"), (1.5, "utf7"), (3, "utf8"), (1 if allow_foreign else 0, "other")])

    def label(self, key):
        return self.pick(LABELS[key])

    # --- encoding of text ---
    def encode(self, text, key):
        data = text.encode(CODECS[key], errors="replace")
        if key == "jis" and self.p(0.05):
            data = data.replace(b"\x1b(B", b"\x1b(J")      # JIS-Roman instead of ASCII
        if key == "jis" and self.p(0.03):
            data = data.replace(b"\x1b$B", b"\x1b$@", 1)   # the older kanji escape
        if key == "jis" and self.p(0.02):
            data = data.replace(b"\x1b$B", b"\x1b&@\x1b$B", 1)  # the JIS X 0208-1990 announcer
        if key == "jis" and self.p(0.03):
            data += self.pick(["丂", "丌"]).encode("iso2022_jp_1")  # JIS X 0212
        if key == "jis" and self.p(0.03):
            data += "ｶﾀｶﾅ".encode("iso2022_jp_ext")               # half-width kana after ESC ( I
        if key in ("utf8", "utf7") and self.p(0.04):
            i = self.r.randrange(len(data) + 1)
            data = data[:i] + self.pick(BAD_UTF8 if key == "utf8" else BAD_UTF7) + data[i:]
        return data

    def body_text(self, key, lines=None):
        """Text lines in charset key, joined by CR LF; ISO-2022-JP lines end in ASCII, except now and then
        one broken inside a kanji run."""
        out = []
        for line in self.text_lines(key, lines):
            b = self.encode(line, key)
            if key == "jis" and self.p(0.05) and b"\x1b$B" in b:
                i = b.index(b"\x1b$B") + 3
                j = i + 2 * self.r.randint(0, 3)
                if j < len(b):
                    b = b[:j] + CRLF + b[j:]
            if self.p(0.02):
                b = b.replace(b"@", "＠".encode(CODECS[key], errors="replace"))
            out.append(b)
        if self.p(0.15):
            out.append(self.address_bytes(fullwidth=key == "sjis" and self.p(0.5)))
        return CRLF.join(out)

    # --- header words ---
    def word_label(self):
        """(label, codec key or None, python codec)"""
        if self.p(0.12):
            label, codec, _ = self.pick(FOREIGN)
            return label, None, codec
        key = self.weighted([(6, "jis"), (2, "euc"), (2, "sjis"), (1, "utf7"), (3, "utf8")])
        return self.label(key), key, CODECS[key]

    def q_payload(self, data, lower=False):
        out = []
        for c in data:
            if c == 0x20 and self.p(0.7):
                out.append("_")
            elif 33 <= c <= 126 and c not in b"=?_":
                out.append(chr(c))
            else:
                out.append(("=%02x" if lower else "=%02X") % c)
        return "".join(out)

    def encoded_word(self, text=None, label=None, codec=None, enc=None, key=None):
        if label is None:
            label, key, codec = self.word_label()
        if text is None:
            text = self.phrase(key)
            if label.upper() in ("GB2312", "BIG5", "KS_C_5601-1987") or codec in ("latin-1", "cp1252", "ascii"):
                text = self.pick([f for f in FOREIGN if f[1] == codec] or [(0, 0, "x")])[2]
        data = text.encode(codec, errors="replace")
        enc = enc or self.weighted([(7, "B"), (3, "Q")])
        if enc == "B":
            payload = base64.b64encode(data).decode("ascii")
        else:
            payload = self.q_payload(data, lower=self.p(0.1))
        enc = enc.lower() if self.p(0.15) else enc
        word = "=?%s?%s?%s?=" % (label, enc, payload)
        return word.encode("ascii")

    def broken_word(self):
        word = self.encoded_word().decode("ascii")
        head, payload = word[:word.rindex("?", 0, len(word) - 2) + 1], word[word.rindex("?", 0, len(word) - 2) + 1:-2]
        how = self.r.randrange(9)
        if how == 0 and payload:                       # spaces inside the encoded text
            for _ in range(self.r.randint(1, 3)):
                i = self.r.randrange(len(payload) + 1)
                payload = payload[:i] + self.pick([" ", " ", "  ", "\t"]) + payload[i:]
            return (head + payload + "?=").encode("ascii")
        if how == 1:                                   # truncated encoded text
            return (head + payload[: self.r.randrange(len(payload) + 1)] + "?=").encode("ascii")
        if how == 2:                                   # no closing ?=
            return (head + payload).encode("ascii")
        if how == 3:                                   # a character outside the alphabet
            i = self.r.randrange(len(payload) + 1)
            return (head + payload[:i] + self.pick("!*-_.,@#") + payload[i:] + "?=").encode("ascii")
        if how == 4:
            return ("=??B?" + payload + "?=").encode("ascii")
        if how == 5:                                   # RFC 2231 language suffix on the label
            i = word.index("?", 2)
            return (word[:i] + "*ja" + word[i:]).encode("ascii")
        if how == 6:                                   # lower-case ?b? after a spaced payload
            return (head.lower() + " " + payload + " ?=").encode("ascii")
        if how == 7:
            return word.replace("?=", "?= ?=", 1).encode("ascii")
        return ("=?" + self.pick(["ISO-2022-JP", "UTF-8"]) + "?X?" + payload + "?=").encode("ascii")

    def misspelt_word(self):
        """A Q word with the label ISO-2202-JP (2202, not 2022), its text ISO-2022-JP."""
        data = self.encode(self.phrase("jis"), "jis")
        label = self.pick(["ISO-2202-JP", "iso-2202-jp", "Iso-2202-Jp"])
        return ("=?%s?%s?%s?=" % (label, self.pick("Qq"), self.q_payload(data))).encode("ascii")

    def split_words(self):
        """One text cut into several encoded words of one charset; now and then cut inside a character."""
        label, key, codec = self.word_label()
        text = self.phrase(key, self.r.randint(2, 6))
        if key is None:
            text = text.encode(codec, errors="replace").decode(codec, errors="replace")
        enc = self.weighted([(7, "B"), (3, "Q")])
        words = []
        if self.p(0.25) and key != "jis":              # cut the bytes, not the characters
            data = text.encode(codec, errors="replace")
            cuts = sorted(self.r.sample(range(1, max(2, len(data))), min(len(data) - 1, self.r.randint(1, 3)))) if len(data) > 1 else []
            prev = 0
            for c in cuts + [len(data)]:
                piece = data[prev:c]
                prev = c
                payload = base64.b64encode(piece).decode("ascii") if enc == "B" else self.q_payload(piece)
                words.append(("=?%s?%s?%s?=" % (label, enc, payload)).encode("ascii"))
        else:
            i = 0
            while i < len(text):
                n = self.r.randint(1, 8)
                words.append(self.encoded_word(text[i:i + n], label, codec, enc, key))
                i += n
        return words

    def raw_header_text(self):
        key = self.weighted([(5, "jis"), (2, "sjis"), (2, "euc"), (2, "utf8")])
        data = self.encode(self.phrase(key), key)
        if key == "jis" and self.p(0.15):
            data = data.replace(b"\x1b(B", b"")         # never back to ASCII
        return data

    def header_value(self, kind="text"):
        """A list of atoms (bytes) making up an unstructured header value."""
        atoms = []
        for _ in range(self.r.randint(1, 4)):
            what = self.weighted([(6, "word"), (3, "split"), (2, "ascii"), (1.5, "raw"), (1, "broken"), (0.7, "misspelt")])
            if what == "word":
                atoms.append(self.encoded_word())
            elif what == "split":
                atoms.extend(self.split_words())
            elif what == "ascii":
                atoms.append(self.pick(ASCII_WORDS).encode("ascii"))
            elif what == "raw":
                atoms.append(self.raw_header_text())
            elif what == "broken":
                atoms.append(self.broken_word())
            else:
                atoms.append(self.misspelt_word())
        return atoms

    def join_atoms(self, atoms, fold_prob=0.3):
        """Joins atoms with spaces, nothing, or folds (CR LF and a space or TAB)."""
        out = atoms[0] if atoms else b""
        for a in atoms[1:]:
            sep = self.weighted([(5, b" "), (1, b""), (fold_prob * 10, b"\r\n "), (fold_prob * 5, b"\r\n\t"),
                                 (0.5, b"  "), (0.3, b"\t"), (0.3, b"\r\n  ")])
            out += sep + a
        return out

    def field(self, name, value, allow_empty_first=True):
        """name: value, sometimes with nothing after the colon and the value on a folded line."""
        if allow_empty_first and value and self.p(0.12):
            return name.encode("ascii") + b":" + self.pick([b"", b" "]) + self.pick([b"\r\n ", b"\r\n\t", b"\r\n  "]) + value
        if self.p(0.02):
            return name.encode("ascii") + b":" + value                      # no space after the colon
        return name.encode("ascii") + b": " + value

    def address_bytes(self, fullwidth=False):
        at = "＠".encode("cp932") if fullwidth else b"@"
        return self.pick(LOCALS).encode("ascii") + at + self.pick(DOMAINS).encode("ascii")

    def mailbox(self):
        addr = self.address_bytes(fullwidth=self.p(0.05))
        style = self.r.randrange(6)
        if style == 0:
            return addr
        if style == 1:
            return b"<" + addr + b">"
        name = self.join_atoms(self.header_value(), 0.2)
        if style == 5:
            return b'"' + name + b'" <' + addr + b">"
        if style == 4:
            return addr + b" (" + name + b")"
        return name + self.pick([b" ", b"", b"\r\n "]) + b"<" + addr + b">"

    def address_list(self):
        boxes = [self.mailbox() for _ in range(self.r.randint(1, 4))]
        return self.join_atoms([b + b"," for b in boxes[:-1]] + boxes[-1:], 0.4)

    def name_case(self, name):
        k = self.r.random()
        if k < 0.05:
            return name.upper()
        if k < 0.1:
            return name.lower()
        return name

    def top_fields(self):
        """The usual fields of a mail header, without Content-Type and friends."""
        f = []
        if self.p(0.5):
            f.append(b"Return-Path: <" + self.address_bytes() + b">")
        for _ in range(self.r.randint(0, 3)):
            f.append(b"Received: from mx%d.%s (mx.%s [192.0.2.%d])\r\n\tby mail.example.com with ESMTP id %08X;\r\n\tMon, 1 Jan 2024 09:00:00 +0900"
                     % (self.r.randint(1, 9), self.pick(DOMAINS).encode(), self.pick(DOMAINS).encode(), self.r.randint(1, 254), self.r.getrandbits(32)))
        f.append(self.field(self.name_case("From"), self.mailbox()))
        f.append(self.field(self.name_case("To"), self.address_list()))
        if self.p(0.3):
            f.append(self.field("Cc", self.address_list()))
        if self.p(0.9):
            f.append(self.field(self.name_case("Subject"), self.join_atoms(self.header_value())))
        f.append(b"Date: Mon, %d Jan 2024 %02d:%02d:00 +0900" % (self.r.randint(1, 28), self.r.randint(0, 23), self.r.randint(0, 59)))
        f.append(b"Message-ID: <%08x.%d@%s>" % (self.r.getrandbits(32), self.r.randint(0, 999), self.pick(DOMAINS).encode()))
        if self.p(0.3):
            f.append(self.field("X-Mailer", self.join_atoms(self.header_value())))
        if self.p(0.2):
            f.append(self.field("Reply-To", self.mailbox()))
        if self.p(0.1):
            f.append(self.field("Comments", self.join_atoms(self.header_value(), 0.6)))
        if self.p(0.05):
            f.append(self.name_case("Subject").encode() + b":")                # an empty second Subject
        if self.p(0.1):
            self.r.shuffle(f)
        return f

    # --- Content-Type, charset and transfer encoding lines ---
    def charset_param(self, label):
        q = self.p(0.6)
        v = ('"%s"' % label) if q else label
        style = self.weighted([(10, "inline"), (3, "folded"), (1, "unindented"), (0.5, "spaced"), (0.5, "upper")])
        return style, ("charset=%s" % v).encode("ascii") if style != "spaced" else ("charset = %s" % v).encode("ascii")

    def text_content_type(self, key, subtype=None, extra=b""):
        subtype = subtype or self.weighted([(8, "plain"), (2, "html"), (0.3, "enriched")])
        head = self.name_case("Content-Type").encode() + b": text/" + subtype.encode()
        if key is None:
            return head + extra
        label = self.label(key) if key != "other" else self.pick(["GB2312", "us-ascii", "ISO-8859-1", "x-unknown"])
        style, param = self.charset_param(label)
        if style == "upper":
            param = param.replace(b"charset", b"CHARSET")
        if self.p(0.15):
            head += b"; format=flowed"
        if style == "folded":
            line = head + b";" + self.pick([b"\r\n\t", b"\r\n ", b"\r\n    "]) + param
        elif style == "unindented":
            line = head + b";\r\n" + param
        else:
            line = head + b"; " + param
        if self.p(0.1):
            line += b"; delsp=yes"
        return line + extra

    def cte_line(self, name):
        v = {"base64": self.pick(["base64", "base64", "BASE64", "Base64"]),
             "qp": self.pick(["quoted-printable", "quoted-printable", "Quoted-Printable"]),
             "7bit": "7bit", "8bit": "8bit", "binary": "binary", "uue": "x-uuencode"}[name]
        sep = self.weighted([(20, ": "), (1, ":  "), (1, ":"), (0.5, " : ")])
        return self.name_case("Content-Transfer-Encoding").encode() + sep.encode() + v.encode()

    def transfer(self):
        return self.weighted([(4, "7bit"), (2, "8bit"), (4, "base64"), (3, "qp"), (0.3, "binary"), (0.2, "uue"), (1, None)])

    # --- transfer encoding of bodies ---
    def base64_body(self, data, odd=None):
        odd = self.p(0.25) if odd is None else odd
        if odd and self.p(0.3) and len(data) > 2:
            # encoded in pieces, so padding turns up in the middle of a line
            s = ""
            i = 0
            while i < len(data):
                n = self.r.randint(1, 20)
                s += base64.b64encode(data[i:i + n]).decode("ascii")
                i += n
        else:
            s = base64.b64encode(data).decode("ascii")
        width = self.pick([76, 76, 76, 72, 64]) if not odd else self.pick([76, 75, 77, 61, 4, 5, 1, 200, 1000])
        lines = []
        i = 0
        while i < len(s):
            w = width if not (odd and self.p(0.2)) else self.r.randint(1, 90)
            lines.append(s[i:i + w])
            i += w
        if odd:
            for _ in range(self.r.randint(1, 4)):
                if not lines:
                    break
                j = self.r.randrange(len(lines))
                how = self.r.randrange(8)
                if how == 0:
                    lines.insert(j, ".")
                elif how == 1:
                    lines.insert(j, "")
                elif how == 2:
                    lines[j] = self.pick([" ", "\t", "  "]) + lines[j] + self.pick(["", " ", "\t", " \t"])
                elif how == 3:
                    k = self.r.randrange(len(lines[j]) + 1)
                    lines[j] = lines[j][:k] + self.pick("!*-_.@#$%&\x7f~") + lines[j][k:]
                elif how == 4:
                    k = self.r.randrange(len(lines[j]) + 1)
                    lines[j] = lines[j][:k] + self.pick(["=", "==", "===", "A=", "=A"]) + lines[j][k:]
                elif how == 5:
                    lines[j] = lines[j] + " " + lines[j]
                elif how == 6:
                    lines.append(".")
                else:
                    lines.insert(j, self.pick(["AAAA", "QQ==", "====", "\xe3\x81\x82"]))
        return CRLF.join(l.encode("latin-1") for l in lines)

    def qp_body(self, data, odd=None):
        odd = self.p(0.25) if odd is None else odd
        out_lines = []
        width = self.pick([76, 76, 72]) if not odd else self.pick([76, 10, 3, 200])
        for raw in data.split(CRLF):
            cur, n = [], 0
            for i, c in enumerate(raw):
                last = i == len(raw) - 1
                if (33 <= c <= 126 and c != 61) or (c == 32 and not last) or (odd and c >= 0x80 and self.p(0.1)):
                    tok = bytes([c])
                else:
                    tok = (b"=%02x" if odd and self.p(0.3) else b"=%02X") % c
                if n + len(tok) > width - 1:
                    out_lines.append(b"".join(cur) + b"=")
                    cur, n = [], 0
                cur.append(tok)
                n += len(tok)
            out_lines.append(b"".join(cur))
        if odd:
            for _ in range(self.r.randint(1, 4)):
                j = self.r.randrange(len(out_lines))
                how = self.r.randrange(6)
                if how == 0:
                    out_lines[j] += self.pick([b"=ZZ", b"=4", b"=G1", b"= ", b"=\t", b"=1"])
                elif how == 1:
                    out_lines[j] += b"="
                elif how == 2:
                    out_lines.insert(j, b".")
                elif how == 3:
                    out_lines[j] += b"   "
                elif how == 4:
                    out_lines.insert(j, b"")
                else:
                    out_lines.append(b"=")
        return CRLF.join(out_lines)

    def uuencode(self, data):
        lines = [b"begin 644 file.bin"]
        lines += [binascii.b2a_uu(data[i:i + 45]).rstrip(b"\n") for i in range(0, len(data), 45)]
        return CRLF.join(lines + [b"`", b"end"])

    def encode_body(self, data, cte):
        if cte == "base64":
            return self.base64_body(data)
        if cte == "qp":
            return self.qp_body(data)
        if cte == "uue":
            return self.uuencode(data)
        return data

    # --- single-part mails ---
    def single_part(self, key=None, big=0):
        key = key or self.charset(big=bool(big))
        data = self.big_text(key, big) if big else self.body_text(key if key != "other" else "utf8")
        cte = self.transfer()
        if key in ("jis", "utf7") and cte == "8bit" and self.p(0.5):
            cte = "7bit"
        lines = []
        if self.p(0.9):
            lines.append(b"MIME-Version: 1.0")
        if self.p(0.93):
            lines.append(self.text_content_type(key if self.p(0.95) else None))
        if self.p(0.05):
            lines.append(self.text_content_type(self.charset(False)))              # a second, later charset
        if cte:
            lines.append(self.cte_line(cte))
        return lines, self.encode_body(data, cte)

    def big_text(self, key, size):
        out = []
        n = 0
        while n < size:
            b = self.encode(self.phrase(key if key != "other" else "utf8", self.r.randint(3, 30)), key if key != "other" else "utf8")
            if self.p(0.001):
                b = b * self.r.randint(50, 400)                                     # a very long line
            out.append(b)
            n += len(b) + 2
        return CRLF.join(out)

    # --- parts ---
    def file_name(self):
        base = self.phrase(self.pick(["jis", "sjis", "utf8"]), self.r.randint(1, 3)) if self.p(0.7) else self.pick(["report", "data_2024", "a b c", "x"])
        return base.replace('"', "").replace("\r", "").replace("\n", "") + self.pick(FILE_EXTS)

    def pct_encode(self, data):
        return "".join("%%%02X" % c if c >= 0x80 or c in b" %*'()<>@,;:\\\"/[]?=\t" else chr(c) for c in data)

    def name_params(self):
        """Lines of Content-Type and Content-Disposition that name a file, in one of many forms."""
        name = self.file_name()
        style = self.weighted([(4, "plain"), (6, "2047"), (2, "2047-split"), (3, "2231"), (2, "2231-pieces"),
                               (1, "2231-plain-pieces"), (1, "raw"), (1, "both-2231"), (0.5, "unquoted-2047")])
        mt = self.pick(MIME_TYPES).encode()
        ct = self.name_case("Content-Type").encode() + b": " + mt
        cd = b"Content-Disposition: " + self.pick([b"attachment", b"inline", b"Attachment"])
        fold = self.pick([b"\r\n\t", b"\r\n ", b" ", b" ", b"\r\n    "])
        if style == "plain":
            v = b'"' + name.encode("ascii", errors="replace") + b'"'
            return [ct + b";" + fold + b"name=" + v, cd + b";" + fold + b"filename=" + v]
        if style in ("2047", "unquoted-2047"):
            w = self.encoded_word(name, *self.pick([("ISO-2022-JP", "iso2022_jp"), ("UTF-8", "utf-8"), ("Shift_JIS", "cp932"),
                                                     ("EUC-JP", "euc_jp"), ("GB2312", "gb2312")]), enc=self.pick("BBBQ"))
            v = w if style == "unquoted-2047" else b'"' + w + b'"'
            lines = [ct + b";" + fold + b"name=" + v]
            if self.p(0.7):
                lines.append(cd + b";" + fold + b"filename=" + v)
            return lines
        if style == "2047-split":
            words = [self.encoded_word(name[i:i + 4], "ISO-2022-JP", "iso2022_jp", "B") for i in range(0, len(name), 4)] or [b"x"]
            v = b'"' + self.join_atoms(words, 0.8) + b'"'
            return [ct + b";\r\n name=" + v, cd + b";\r\n filename=" + v]
        cs, codec = self.pick([("UTF-8", "utf-8"), ("utf-8", "utf-8"), ("ISO-2022-JP", "iso2022_jp"), ("Shift_JIS", "cp932")])
        data = name.encode(codec, errors="replace")
        if style == "2231":
            return [ct, cd + b";" + fold + ("filename*=%s'ja'%s" % (cs, self.pct_encode(data))).encode("ascii")]
        if style in ("2231-pieces", "both-2231"):
            pieces, i = [], 0
            while i < len(data):
                n = self.r.randint(3, 18)
                pieces.append(data[i:i + n])
                i += n
            lines = [cd + b";"]
            semicolons = self.p(0.7)                   # some mailers leave them out between the pieces
            for k, piece in enumerate(pieces or [b"x"]):
                head = ("%s''" % cs) if k == 0 else ""
                end = ";" if k < len(pieces) - 1 and semicolons else ""
                lines.append(("\tfilename*%d*=%s%s%s" % (k, head, self.pct_encode(piece), end)).encode("ascii"))
            out = [ct + (b";\r\n\tname=\"" + self.encoded_word(name, "UTF-8", "utf-8", "B") + b'"' if style == "both-2231" else b""),
                   b"\r\n".join(lines)]
            return out
        if style == "2231-plain-pieces":
            parts = [name[:3], name[3:]] if len(name) > 3 else [name, ""]
            return [ct, cd + b";\r\n filename*0=\"" + parts[0].encode("ascii", errors="replace") + b'";\r\n filename*1="' +
                    parts[1].encode("ascii", errors="replace") + b'"']
        raw = self.encode(name, self.pick(["sjis", "euc", "jis", "utf8"]))
        return [ct + b"; name=\"" + raw + b'"', cd + b"; filename=\"" + raw + b'"']

    def attachment(self, big=0):
        lines = self.name_params()
        cte = self.weighted([(10, "base64"), (1, "qp"), (1, "7bit"), (0.3, "uue")])
        lines.append(self.cte_line(cte))
        if self.p(0.3):
            self.r.shuffle(lines)
        size = big or self.r.choice([0, 1, 3, 57, 100, 500, 2000, 6000])
        if self.p(0.2):
            data = self.body_text(self.pick(["sjis", "jis", "utf8"]))          # a text file as attachment
        else:
            data = self.r.randbytes(size)
        return lines, self.encode_body(data, cte)

    def text_part(self, big=0):
        key = self.charset(big=bool(big))
        cte = self.transfer()
        data = self.big_text(key, big) if big else self.body_text(key if key != "other" else "utf8")
        extra = b""
        if self.p(0.08):
            extra = b";" + self.pick([b" ", b"\r\n\t"]) + b'name="' + self.encoded_word(self.file_name(), "ISO-2022-JP", "iso2022_jp", "B") + b'"'
        lines = [self.text_content_type(key, extra=extra)]
        if self.p(0.03):
            lines[0] = lines[0].replace(b"Content-Type: ", b"Content-Type:")       # no space: not a text part
        if cte:
            lines.append(self.cte_line(cte))
        if self.p(0.1):
            lines.append(b"Content-Disposition: inline")
        return lines, self.encode_body(data, cte)

    def embedded(self, depth):
        inner_fields = self.top_fields()
        if depth < 3 and self.p(0.15):
            ctl, body = self.multipart(depth + 1)
        else:
            ctl, body = self.single_part()
        inner = CRLF.join(inner_fields + ctl) + CRLF + CRLF + body
        lines = [b"Content-Type: message/rfc822" + (b'; name="' + self.encoded_word(self.file_name(), "ISO-2022-JP", "iso2022_jp", "B") + b'"'
                                                     if self.p(0.15) else b"")]
        if self.p(0.1):
            lines.append(b"Content-Disposition: attachment; filename=\"forwarded.eml\"")
        outer_cte = self.weighted([(8, None), (2, "7bit"), (1, "base64"), (0.5, "8bit")])
        if outer_cte:
            lines.append(self.cte_line(outer_cte))
        return lines, self.encode_body(inner, outer_cte) if outer_cte == "base64" else inner

    def boundary(self):
        style = self.r.randrange(8)
        if style == 0:
            return "----=_Part_%d_%d.%d" % (self.r.getrandbits(20), self.r.getrandbits(30), self.r.getrandbits(40))
        if style == 1:
            return "=_" + "".join(self.pick("abcdefghijklmnopqrstuvwxyz0123456789") for _ in range(self.r.randint(8, 30)))
        if style == 2:
            return "%030x" % self.r.getrandbits(120)
        if style == 3:
            return "b%d" % self.r.randint(0, 9)
        if style == 4:
            return "Boundary (with spaces) '+_,-./:=?"
        if style == 5:
            return "------------%024d" % self.r.getrandbits(64)
        if style == 6:
            return "x"
        return "NextPart_%s" % "".join(self.pick("ABCDEF0123456789") for _ in range(16))

    def multipart_header(self, b, subtype):
        quoted = '"%s"' % b if (self.p(0.7) or " " in b or "'" in b) else b
        ct = self.name_case("Content-Type").encode() + b": multipart/" + subtype.encode()
        param = (self.pick(["boundary", "boundary", "BOUNDARY", "Boundary"]) + "=" + quoted).encode("latin-1")
        style = self.r.randrange(6)
        if style == 0:
            return [ct + b"; " + param]
        if style in (1, 2):
            return [ct + b";" + self.pick([b"\r\n\t", b"\r\n ", b"\r\n        "]) + param]
        if style == 3:
            return [ct + b"; type=\"text/plain\";\r\n\t" + param + b"; charset=\"" + self.label(self.charset(False)).encode() + b'"']
        if style == 4:
            return [ct + b";\r\n\t" + param + b";\r\n\treport-type=delivery-status"]
        return [ct + b"; charset=iso-2022-jp; " + param]

    def multipart(self, depth=0, big=0, lead=None):
        """(Content-Type lines, body) of a multipart entity; lead is a (lines, body) part put first."""
        subtype = self.weighted([(6, "mixed"), (3, "alternative"), (1, "related"), (0.5, "report"), (0.3, "signed")])
        b = self.boundary()
        if depth > 0 and self.p(0.15):
            b = b + "-" + str(depth)                                       # a nested boundary the outer one prefixes
        ctl = self.multipart_header(b, subtype)
        bb = b.encode("latin-1")
        out = []
        if self.p(0.6):
            out.append(self.pick([b"This is a multi-part message in MIME format.", self.encode("これはマルチパートです。", "jis"),
                                  b"", b"preamble line\r\n\r\nsecond preamble line", b"--" + bb + b"x"]))
        count = self.r.randint(1, 5) if not big else self.r.randint(2, 6)
        for k in range(count):
            if k == 0 and lead:
                out.append(b"--" + bb)
                out.append(CRLF.join(lead[0]) + CRLF + CRLF + lead[1])
                continue
            kind = self.weighted([(6, "text"), (4, "attachment"), (1.5 if depth < 3 else 0, "multipart"), (1.5 if depth < 3 else 0, "rfc822"),
                                  (0.6, "bare"), (0.4, "noheader")])
            if subtype == "alternative" and self.p(0.7):
                kind = "text"
            part_big = big // count if big else 0
            if kind == "text":
                lines, body = self.text_part(part_big if self.p(0.4) else 0)
            elif kind == "attachment":
                lines, body = self.attachment(part_big)
            elif kind == "multipart":
                lines, body = self.multipart(depth + 1, part_big)
            elif kind == "rfc822":
                lines, body = self.embedded(depth + 1)
            elif kind == "bare":
                lines, body = [], (CRLF if self.p(0.5) else b"") + self.body_text(self.charset(False))
            else:
                lines, body = [b"Content-Type: text/plain; charset=ISO-2022-JP"], b""
            delim = b"--" + bb
            if self.p(0.03):
                delim += self.pick([b" ", b"\t", b"x"])                       # looks like a boundary, is not one
            out.append(delim)
            if kind == "noheader" and self.p(0.5):
                out.append(CRLF.join(lines))                                  # header and no empty line
                continue
            head = CRLF.join(lines)
            gap = CRLF + CRLF if self.p(0.98) else CRLF                       # now and then no empty line after the header
            out.append(head + gap + body if head else body)
            if self.p(0.05):
                out.append(b'see boundary="' + bb + b'-body" for details')  # a boundary= in a body line
        ending = self.weighted([(8, "close"), (1.5, "missing"), (1, "epilogue"), (0.3, "open-at-end")])
        if ending == "close":
            out.append(b"--" + bb + b"--")
        elif ending == "epilogue":
            out.append(b"--" + bb + b"--")
            out.append(self.pick([b"epilogue text", b"", self.encode("以上", "jis"), b"--" + bb]))
        elif ending == "open-at-end":
            out.append(b"--" + bb)
        return ctl, CRLF.join(out)

    # --- whole sources ---
    def mail(self, body_kind=None, big=0):
        fields = self.top_fields()
        body_kind = body_kind or self.weighted([(5, "single"), (5, "multipart")])
        if body_kind == "single":
            ctl, body = self.single_part(big=big)
        else:
            ctl, body = self.multipart(0, big)
            ctl = ([b"MIME-Version: 1.0"] if self.p(0.9) else []) + ctl
        head = CRLF.join(fields + ctl)
        if self.p(0.02):
            head = b" " + head                                                # a first line that starts with a space
        if self.p(0.02):
            return head                                                       # no body at all
        sep = CRLF + CRLF if self.p(0.97) else CRLF + b" " + CRLF            # a blank-looking line that is not empty
        return head + sep + body + (CRLF if self.p(0.8) else b"")

    def header_heavy(self):
        """Many header fields full of encoded words, and a short body."""
        fields = self.top_fields()
        for _ in range(self.r.randint(2, 10)):
            name = self.pick(["Subject", "From", "To", "X-Comment", "Thread-Topic", "Organization", "Keywords", "subject", "SUBJECT"])
            fields.append(self.field(name, self.join_atoms(self.header_value() + self.header_value(), 0.6)))
        if self.p(0.3):
            fields.append(self.text_content_type(self.charset()))
        body = self.body_text(self.charset(False)) if self.p(0.7) else b""
        return CRLF.join(fields) + CRLF + CRLF + body

    def large_header(self):
        """A header of 64 KB or more: a Subject of thousands of encoded words of one charset, or of
        many, folded or on one line."""
        fields = self.top_fields()
        label, key, codec = self.word_label() if self.p(0.3) else (self.label("utf8"), "utf8", "utf-8")
        size = self.r.randint(65_536, 300_000)
        words, n = [], 0
        mixed = self.p(0.3)
        while n < size:
            w = self.encoded_word() if mixed else self.encoded_word(None, label, codec, None, key)
            words.append(w)
            n += len(w) + 2
        sep = self.pick([b"\r\n ", b" ", b"\r\n\t", b""])
        fields.append(b"Subject: " + sep.join(words))
        body = self.body_text(self.charset(False))
        return CRLF.join(fields + [self.text_content_type("jis")]) + CRLF + CRLF + body

    def pasted(self):
        """A header as a viewer breaks it: continuation lines without indentation, names alone on a line,
        blank space around the text."""
        src = self.mail(self.pick(["single", "multipart"]))
        head, sep, body = src.partition(CRLF + CRLF)
        lines = head.split(CRLF)
        out = []
        for line in lines:
            if len(line) > 20 and self.p(0.3):
                cut = self.r.randrange(8, len(line))
                out.append(line[:cut])
                out.append(line[cut:].lstrip(b" \t"))
            elif line[:1] in (b" ", b"\t") and self.p(0.4):
                out.append(line.lstrip(b" \t"))
            else:
                out.append(line)
            if self.p(0.05):
                out.append(self.pick([b"X-Empty:", b"Subject:", b"To: ", b"Foo-Bar:", b"not a header line", b"note : spaced colon",
                                      "宛先：山田".encode("cp932")]))
        text = CRLF.join(out) + sep + body
        if self.p(0.3):
            text = text.replace(b"@", "＠".encode("cp932"), self.r.randint(1, 3))
        if self.p(0.3):
            text = self.pick([b"\r\n", b"  \r\n", b"\t", b" "]) + text + self.pick([b"\r\n\r\n", b"   ", b"\t\r\n"])
        return text

    def reason_block(self):
        """A block whose first line carries the reason mark at its fifth byte, an empty line, then the mail."""
        mark = "理由 ：".encode("cp932")
        at = self.weighted([(8, 4), (1, 3), (1, 5), (0.5, 0)])
        prefix = self.pick([b"Err ", b"XXXX", "送信".encode("cp932"), b"1234", b"    ", b"ab\tc"])
        prefix = (prefix * 2)[:at]
        first = prefix + mark + self.encode(self.phrase("sjis"), "sjis")
        block = [first] + [self.encode(self.phrase("sjis"), "sjis") for _ in range(self.r.randint(0, 3))]
        if self.p(0.2):
            block.append(b"Subject: " + self.encoded_word())
        src = self.mail()
        sep = self.weighted([(9, CRLF + CRLF), (1, CRLF)])
        return CRLF.join(block) + sep + src

    def not_mail(self):
        style = self.r.randrange(9)
        if style == 0:
            return CRLF.join(self.encode(self.phrase("sjis", 6), "sjis") for _ in range(self.r.randint(1, 10)))
        if style == 1:
            return b"Dear all: hello there\r\n\r\nThis is not a mail: just text.\r\n"
        if style == 2:
            return b"two words: value\r\n\r\nSubject: below the first empty line\r\n"
        if style == 3:
            return b"a,b,c\r\n1,2,3\r\n4,5,6\r\n"
        if style == 4:
            return self.pick([b"", b"\r\n", b"   ", b"\x00", b"\r\n\r\n\r\n"])
        if style == 5:
            return b"key:value\r\nother:thing\r\n"
        if style == 6:
            return b"Subject:\r\n =?ISO-2022-JP?B?" + base64.b64encode(self.encode(self.phrase("jis"), "jis")) + b"?=\r\n\r\nbody\r\n"
        if style == 7:
            return self.encode(self.phrase("utf8", 10), self.pick(["utf8", "jis", "euc"])) + b"\r\n" + b"first line has no colon\r\n"
        return b"First line without a header\r\nSecond: line is a header\r\n\r\n" + self.body_text("jis")

    def noise(self):
        if self.p(0.4):
            data = self.r.randbytes(self.r.randint(0, 4096))
            if self.p(0.5):
                data = self.pick([b"From: ", b"Subject: ", b"X: ", b"Received: "]) + data
            return data
        n = self.r.randint(1, 300)
        data = b"".join(self.pick(SOUP) if self.p(0.7) else self.r.randbytes(self.r.randint(1, 8)) for _ in range(n))
        if self.p(0.7):
            data = b"Subject: " + data
        return data

    def mutate(self, data):
        data = bytearray(data)
        for _ in range(self.r.randint(1, 8)):
            if not data:
                data += self.pick(SOUP)
                continue
            i = self.r.randrange(len(data))
            how = self.r.randrange(6)
            if how == 0:
                data[i] = self.r.randrange(256)
            elif how == 1:
                data[i:i] = self.pick(SOUP)
            elif how == 2:
                del data[i:i + self.r.randint(1, 64)]
            elif how == 3:
                j = self.r.randrange(len(data))
                data[i:i] = data[j:j + self.r.randint(1, 200)]
            elif how == 4:
                del data[i:]
            else:
                data[i:i] = bytes([self.pick([0, 13, 10, 27, 0x81, 0x8e, 0xa4, 0xe3, 0x3d, 0x3f])])
        return bytes(data)

    # --- finishing touches over the whole source ---
    def line_ends(self, data):
        style = self.weighted([(14, "crlf"), (4, "lf"), (0.7, "cr"), (1.5, "mixed")])
        if style == "crlf":
            return data
        if style == "lf":
            return data.replace(CRLF, b"\n")
        if style == "cr":
            return data.replace(CRLF, b"\r")
        lines = data.split(CRLF)
        out = bytearray()
        for k, line in enumerate(lines):
            out += line
            if k < len(lines) - 1:
                out += self.pick([CRLF, CRLF, b"\n", b"\r", b"\n\r"])
        return bytes(out)

    def nul_bytes(self, data):
        if not data:
            return data
        data = bytearray(data)
        for _ in range(self.r.randint(1, 3)):
            data.insert(self.r.randrange(len(data) + 1), 0)
        return bytes(data)


    # --- today's mail: raw UTF-8, base64 cut inside groups, RFC 2231 names, text files attached ---
    def today_header_value(self):
        """Raw 8-bit text (mostly UTF-8) beside encoded words and ASCII."""
        atoms = []
        for _ in range(self.r.randint(1, 4)):
            what = self.weighted([(6, "utf8"), (1, "word"), (1, "ascii"), (1, "sjis"), (1, "euc"), (0.3, "bad")])
            if what == "utf8":
                text = self.phrase("utf8") if self.p(0.7) else self.pick(UNICODE_EXTRA + ["ｶﾀｶﾅ", "会議の件", "Ünïcödé"])
                atoms.append(text.encode("utf-8"))
            elif what == "word":
                atoms.append(self.encoded_word())
            elif what == "ascii":
                atoms.append(self.pick(ASCII_WORDS).encode("ascii"))
            elif what == "bad":
                atoms.append(self.phrase("utf8").encode("utf-8") + self.pick(BAD_UTF8))
            else:
                atoms.append(self.encode(self.phrase(what), what))
        return self.join_atoms(atoms, 0.2)

    def today_body(self):
        """(Content-Type line or None, Content-Transfer-Encoding or None, body bytes)."""
        key = self.weighted([(6, "utf8"), (1, "sjis"), (1, "euc"), (1, "jis"), (0.5, "euc-short")])
        if key == "euc-short":
            # EUC-JP whose bytes also read as UTF-8 with one multi-byte sequence (C3 A4): stays EUC-JP.
            data, key = b"abc \xc3\xa4 def", "euc"
        else:
            data = self.body_text(key)
        label = self.weighted([(3, None), (2, "us-ascii"), (2, "iso-2022-jp"), (1, "shift_jis"), (1, "euc-jp"),
                               (2, "utf-8"), (1, "iso-8859-1"), (0.5, "gb2312")])
        ctype = b"Content-Type: text/plain" + (b"; charset=" + label.encode() if label else b"")
        cte = self.weighted([(4, "8bit"), (3, "base64"), (1, "qp"), (1, None)])
        if cte == "base64":
            return ctype, b"Content-Transfer-Encoding: base64", self.cut_base64(data)
        if cte == "qp":
            return ctype, b"Content-Transfer-Encoding: quoted-printable", self.qp_body(data, odd=False)
        return ctype, (b"Content-Transfer-Encoding: 8bit" if cte else None), data

    def cut_base64(self, data):
        """Base64 lines cut inside groups of four, or each line encoded on its own with its padding."""
        how = self.weighted([(4, "width"), (2, "random"), (2, "per-line"), (1, "dot")])
        if how == "per-line":
            return CRLF.join(base64.b64encode(data[i:i + 40]) for i in range(0, max(len(data), 1), 40))
        s = base64.b64encode(data)
        lines = []
        i = 0
        width = self.pick([75, 77, 57, 61, 5, 3])
        while i < len(s):
            w = width if how != "random" else self.r.randint(1, 80)
            lines.append(s[i:i + w])
            i += w
            if self.p(0.05):
                lines.append(b"")
        if how == "dot" and lines:
            lines.insert(self.r.randrange(len(lines) + 1), b".")
        return CRLF.join(lines)

    def today_name_lines(self, mt):
        """Content-Type and Content-Disposition naming a file in the RFC 2231 forms (or RFC 2047)."""
        name = self.file_name()
        cs = self.pick(["UTF-8", "utf-8", "ISO-2022-JP", "Shift_JIS", "EUC-JP", "us-ascii", "GB2312"])
        codec = {"utf-8": "utf-8", "iso-2022-jp": "iso2022_jp", "shift_jis": "cp932", "euc-jp": "euc_jp",
                 "us-ascii": "ascii", "gb2312": "gb2312"}[cs.lower()]
        pct = self.pct_encode(name.encode(codec, errors="replace"))
        lang = self.pick(["", "", "ja", "en"])
        fold = self.pick([b"\r\n\t", b"\r\n ", b" "])
        ct = b"Content-Type: " + mt
        cd = b"Content-Disposition: " + self.pick([b"attachment", b"inline"])
        style = self.weighted([(3, "whole"), (3, "pieces"), (1, "2047"), (1, "both")])
        if style == "2047":
            w = self.encoded_word(name, "UTF-8", "utf-8", enc="B")
            return [ct + b";" + fold + b'name="' + w + b'"', cd + b";" + fold + b'filename="' + w + b'"']
        if style == "whole":
            v = ("%s'%s'%s" % (cs, lang, pct)).encode("ascii")
            return [ct + b";" + fold + b"name*=" + v, cd + b";" + fold + b"filename*=" + v]
        cut = sorted(self.r.sample(range(1, max(2, len(pct))), min(max(len(pct) - 1, 0), self.r.randint(1, 3)))) if len(pct) > 1 else []
        pieces, prev = [], 0
        for c in cut + [len(pct)]:
            while 0 < c < len(pct) and "%" in pct[max(prev, c - 2):c]:
                c += 1                                        # never inside an escape
            if c <= prev:
                continue
            pieces.append(pct[prev:c])
            prev = c
        param = self.pick([b"filename", b"name"]) if style == "pieces" else b"filename"
        line = cd if param == b"filename" else ct
        for k, piece in enumerate(pieces):
            head = ("%s'%s'" % (cs, lang)) if k == 0 else ""
            line += b";" + fold + param + b"*%d*=" % k + (head + piece).encode("ascii")
        other = ct if param == b"filename" else cd
        return [other, line] if param == b"filename" else [line, other]

    def today_mail(self):
        fields = self.top_fields()[:2]
        fields.append(self.field("Subject", self.today_header_value()))
        if self.p(0.5):
            fields.append(self.field("From", self.today_header_value() + b" <" + self.address_bytes() + b">"))
        if self.p(0.4):
            ctype, cte, body = self.today_body()
            return CRLF.join(fields + [b"MIME-Version: 1.0"] + [l for l in (ctype, cte) if l]) + CRLF + CRLF + body + CRLF
        b = self.boundary().encode("latin-1")
        out = CRLF.join(fields + [b"MIME-Version: 1.0", b'Content-Type: multipart/mixed; boundary="' + b + b'"']) + CRLF + CRLF
        for _ in range(self.r.randint(1, 4)):
            kind = self.weighted([(3, "text"), (2, "named-text"), (2, "file")])
            ctype, cte, body = self.today_body()
            if kind == "file":
                lines = self.today_name_lines(self.pick(MIME_TYPES).encode()) + [b"Content-Transfer-Encoding: base64"]
                body = self.cut_base64(bytes(self.r.getrandbits(8) for _ in range(self.r.randint(0, 120))))
            elif kind == "named-text":
                lines = self.today_name_lines(ctype[len(b"Content-Type: "):]) + ([cte] if cte else [])
            else:
                lines = [ctype] + ([cte] if cte else [])
            out += b"--" + b + CRLF + CRLF.join(lines) + CRLF + CRLF + body + CRLF
        return out + b"--" + b + b"--" + CRLF


RECIPES = [
    (22, "single"), (26, "multipart"), (8, "forward"), (11, "headers"), (5, "pasted"), (3, "reason"),
    (4, "not-mail"), (3, "noise"), (9, "mutated"),
    (0.4, "large-single"), (0.6, "large-multipart"), (0.25, "large-forward"), (0.2, "large-header"),
]


# Share of mails of today's kind. They are drawn from a stream of their own, so every other mail is
# byte for byte the one the same seed gave before they came.
TODAY_SHARE = 0.15


def make_mail(seed, index):
    """Returns (recipe, bytes) of mail `index` of `seed`."""
    today = random.Random("%s/%d/today" % (seed, index))
    if today.random() < TODAY_SHARE:
        t = Gen(today)
        return "today", t.line_ends(t.today_mail()) if t.p(0.2) else t.today_mail()
    g = Gen(random.Random("%s/%d" % (seed, index)))
    recipe = g.weighted(RECIPES)
    if recipe == "single":
        data = g.mail("single")
    elif recipe == "multipart":
        data = g.mail("multipart")
    elif recipe == "forward":
        fields = g.top_fields()
        ctl, body = g.multipart(0, lead=g.embedded(1))
        data = CRLF.join(fields + [b"MIME-Version: 1.0"] + ctl) + CRLF + CRLF + body
    elif recipe == "headers":
        data = g.header_heavy()
    elif recipe == "pasted":
        data = g.pasted()
    elif recipe == "reason":
        data = g.reason_block()
    elif recipe == "not-mail":
        data = g.not_mail()
    elif recipe == "noise":
        data = g.noise()
    elif recipe == "mutated":
        data = g.mutate(g.mail())
    elif recipe == "large-single":
        data = g.mail("single", g.r.randint(100_000, 1_000_000))
    elif recipe == "large-multipart":
        data = g.mail("multipart", g.r.randint(100_000, 1_000_000))
    elif recipe == "large-header":
        data = g.large_header()
    else:
        fields = g.top_fields()
        b = g.boundary().encode("latin-1")
        inner_fields = g.top_fields()
        ictl, ibody = g.single_part(big=g.r.randint(100_000, 600_000))
        inner = CRLF.join(inner_fields + ictl) + CRLF + CRLF + ibody
        data = (CRLF.join(fields + [b"MIME-Version: 1.0", b'Content-Type: multipart/mixed; boundary="' + b + b'"']) + CRLF + CRLF
                + b"--" + b + CRLF + b"Content-Type: message/rfc822" + CRLF + CRLF + inner + CRLF + b"--" + b + b"--" + CRLF)
    if recipe not in ("noise",):
        data = g.line_ends(data)
        if g.p(0.03):
            data = g.nul_bytes(data)
    return recipe, data


def mail_name(seed, index, recipe):
    return "s%s-%05d-%s.eml" % (seed, index, recipe)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--seed", default="1", help="any text; the same seed gives the same mails (default 1)")
    ap.add_argument("--count", type=int, default=1000, help="number of mails (default 1000)")
    ap.add_argument("--out", required=True, help="folder to write the mails to (made when missing)")
    ap.add_argument("--only", help="comma-separated mail numbers to write instead of 0..count-1")
    ap.add_argument("--print-paths", action="store_true", help="print the path of each mail written")
    args = ap.parse_args()
    if "/" in args.seed or os.sep in args.seed:
        ap.error("the seed may not hold a path separator")
    os.makedirs(args.out, exist_ok=True)
    indices = [int(x) for x in args.only.split(",")] if args.only else range(args.count)
    total = 0
    for i in indices:
        recipe, data = make_mail(args.seed, i)
        path = os.path.join(args.out, mail_name(args.seed, i, recipe))
        with open(path, "wb") as f:
            f.write(data)
        if args.print_paths:
            print(path)
        total += len(data)
    print("gen_mails: wrote %d mails (%d bytes) to %s" % (len(indices), total, args.out), file=sys.stderr)


if __name__ == "__main__":
    main()
