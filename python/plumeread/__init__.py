"""Plumeread: turns the raw source of an Internet mail message into readable text.

Japanese mail above all: the header's encoded words, multipart bodies, base64 and
quoted-printable, and the codes ISO-2022-JP, EUC-JP, Shift_JIS, UTF-7 and UTF-8.

    >>> import plumeread
    >>> text = plumeread.decode(open("mail.eml", "rb").read())      # str
    >>> sjis = plumeread.decode(source, encoding="sjis")             # bytes, as plumeread-cli writes
    >>> for name, source in plumeread.iter_archive("Maildir", "old.mbox"):
    ...     print(name, len(plumeread.decode(source)))

With the standard mailbox module::

    box = mailbox.mbox("old.mbox")
    for key in box.iterkeys():
        print(plumeread.decode(box.get_bytes(key)))

decode() releases the GIL while it decodes, so threads decode in parallel.
The command ``python3 -m plumeread.cluster`` decodes a whole archive on a Dask cluster.
"""

from __future__ import annotations

import os
from typing import Callable, Iterator, Optional, Tuple, Union

from . import _plumeread

__all__ = ["NotAMailError", "decode", "decode_file", "iter_archive", "__version__"]

__version__: str = _plumeread.version()

PathLike = Union[str, bytes, "os.PathLike[str]", "os.PathLike[bytes]"]


class NotAMailError(ValueError):
    """The source does not look like a mail message: its first lines are not header lines."""


def decode(source: Union[bytes, bytearray, memoryview], *, paste: bool = False, hide_file_code: bool = True,
           at_correction: bool = True, encoding: str = "utf8", charset: str = "auto") -> Union[str, bytes]:
    """Decodes the raw source of one mail message.

    source          the mail's bytes (bytes, bytearray or memoryview), as read from a file in binary mode.
    paste           treat the source as text pasted into the window: header lines broken without
                    indentation are joined, @ Correction applies, the text is trimmed.
    hide_file_code  leave the encoded content of attachments out (their headers stay).
    at_correction   with paste, full-width at signs become "@".
    encoding        "utf8": the Unicode result, returned as str (LF line ends).
                    "sjis": the Shift_JIS result, returned as bytes with CR LF, byte for byte what
                    plumeread-cli writes with -o.
    charset         "auto" (the labels), or "iso-2022-jp", "shift_jis", "euc-jp", "utf-8" to read text
                    bodies and raw header text in that code whatever their labels say.

    Raises NotAMailError when the source does not look like a mail, TypeError or ValueError for bad
    arguments. The GIL is released while the mail is decoded.
    """
    result = _plumeread.decode(source, paste, hide_file_code, at_correction, encoding, charset)
    if result is None:
        raise NotAMailError("the source does not look like a mail message")
    return result


def decode_file(path: PathLike, **options: object) -> Union[str, bytes]:
    """Decodes the mail in the file at path; options as for decode()."""
    with open(path, "rb") as file:
        source = file.read()
    return decode(source, **options)  # type: ignore[arg-type]


def iter_archive(*paths: PathLike, exclude: Optional[PathLike] = None,
                 on_error: Optional[Callable[[str], None]] = None) -> Iterator[Tuple[str, bytes]]:
    """Yields (name, source) for every mail of the given files, folders, Maildirs and mboxes.

    The inputs are walked and mboxes split exactly as ``plumeread-cli -o OUT`` does (the same code):
    a file whose first line begins with "From " is an mbox, a folder is walked to its depths, links
    to folders are not followed. name is the path the mail's result has below OUT, such as
    "Maildir/cur/1700000000.M1.host.txt" or "old.mbox/000042.txt"; source is the mail's bytes.

    exclude     a folder left out wherever it appears (the folder of the results).
    on_error    called with a message for each file or folder that cannot be read; without it such an
                input raises OSError.
    Memory stays bounded: the walk runs only a few mails ahead of the loop.
    """
    encoded = [os.fsencode(path) for path in paths]
    walk = _plumeread.ArchiveWalk(encoded, None if exclude is None else os.fsencode(exclude), read_mails=True)
    for mail in walk:
        try:
            if not mail.readable:
                raise OSError(mail.error)
            source = mail.read()
        except OSError as error:
            if on_error is None:
                raise
            on_error(str(error))
            continue
        yield mail.result, source
