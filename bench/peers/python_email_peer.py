#!/usr/bin/env python3
"""Comparison decoder on Python's standard email package: parses one mail file and writes, in code
page 932, its decoded header fields, then every text part (transfer encoding undone, charset
converted) and the file name of every other part. Used by bench/compare.sh as the scripting peer.

Usage: python_email_peer.py MAIL > OUTPUT
"""
import email
import email.header
import sys


def decoded(value):
    """The value of a header field with its encoded words decoded."""
    try:
        return str(email.header.make_header(email.header.decode_header(value)))
    except (UnicodeError, LookupError, email.errors.HeaderParseError):
        return value


def write_headers(out, msg):
    for name, value in msg.items():
        out.write((name + ": " + decoded(str(value)) + "\r\n").encode("cp932", "replace"))
    out.write(b"\r\n")


def decode_to(path, out):
    """Writes the decoded form of the mail file at path to the binary stream out."""
    with open(path, "rb") as f:
        msg = email.message_from_binary_file(f)
    write_headers(out, msg)
    for part in msg.walk():
        if part.is_multipart():
            continue
        if part.get_content_maintype() == "text":
            payload = part.get_payload(decode=True) or b""
            charset = part.get_content_charset() or "us-ascii"
            try:
                text = payload.decode(charset, "replace")
            except LookupError:
                text = payload.decode("ascii", "replace")
            out.write(text.encode("cp932", "replace") + b"\r\n\r\n")
        else:
            name = part.get_filename()
            if name:
                out.write(("[file] " + decoded(name) + "\r\n\r\n").encode("cp932", "replace"))


def main():
    decode_to(sys.argv[1], sys.stdout.buffer)


if __name__ == "__main__":
    main()
