"""The plumeread package: decode equals plumeread-cli on every fixture in every mode, its arguments and
errors, the GIL released while it decodes, decode_file, iter_archive walking as plumeread-cli -o does,
and the standard mailbox module."""
import mailbox
import os
import shutil
import sys
import threading

import pytest

import plumeread
from conftest import CLI, DATA, FIXTURES, run_cli, tree, write_mbox

MODES = {
    "plain": ({}, []),
    "hide-off": ({"hide_file_code": False}, ["--hide-file-code=off"]),
    "paste": ({"paste": True}, ["--paste"]),
    "paste-at-off": ({"paste": True, "at_correction": False}, ["--paste", "--at-correction=off"]),
    "charset-euc-jp": ({"charset": "euc-jp"}, ["--charset=euc-jp"]),
    "charset-utf-8": ({"charset": "utf-8"}, ["--charset=utf-8"]),
}


@pytest.mark.parametrize("fixture", FIXTURES, ids=lambda p: p.name)
def test_every_fixture_in_every_mode_equals_plumeread_cli(fixture):
    source = fixture.read_bytes()
    for mode, (options, arguments) in MODES.items():
        for encoding in ("sjis", "utf8"):
            code, expected = run_cli(f"--encoding={encoding}", *arguments, fixture)
            if code == 1:
                with pytest.raises(plumeread.NotAMailError):
                    plumeread.decode(source, encoding=encoding, **options)
                continue
            result = plumeread.decode(source, encoding=encoding, **options)
            if encoding == "sjis":
                assert isinstance(result, bytes) and result == expected, mode
            else:
                # The Unicode result is well-formed UTF-8: the str holds exactly plumeread-cli's text.
                assert isinstance(result, str) and result == expected.decode("utf-8"), mode


def test_default_options_are_the_unicode_result_with_attachments_hidden():
    source = (DATA / "multipart-attachment.eml").read_bytes()
    assert plumeread.decode(source) == run_cli("--encoding=utf8", DATA / "multipart-attachment.eml")[1].decode()
    assert plumeread.decode(bytearray(source)) == plumeread.decode(memoryview(source))


@pytest.mark.parametrize("call, error", [
    (lambda: plumeread.decode("From: a\r\n\r\nbody"), TypeError),
    (lambda: plumeread.decode(None), TypeError),
    (lambda: plumeread.decode(b"From: a\r\n", paste=1), TypeError),
    (lambda: plumeread.decode(b"From: a\r\n", hide_file_code="on"), TypeError),
    (lambda: plumeread.decode(b"From: a\r\n", encoding=None), TypeError),
    (lambda: plumeread.decode(b"From: a\r\n", colour=True), TypeError),
    (lambda: plumeread.decode(b"From: a\r\n", "sjis"), TypeError),
    (lambda: plumeread.decode(b"From: a\r\n", encoding="latin-1"), ValueError),
    (lambda: plumeread.decode(b"From: a\r\n", charset="UTF-8"), ValueError),
    (lambda: plumeread.decode(b"no header here"), plumeread.NotAMailError),
    (lambda: plumeread.decode(b""), plumeread.NotAMailError),
])
def test_bad_arguments_and_sources_raise(call, error):
    with pytest.raises(error) as raised:
        call()
    assert str(raised.value)


def test_not_a_mail_is_a_value_error():
    assert issubclass(plumeread.NotAMailError, ValueError)
    with pytest.raises(ValueError, match="does not look like a mail"):
        plumeread.decode(b"plain words")


def test_a_value_error_names_the_values_taken():
    with pytest.raises(ValueError, match=r"sjis\|utf8"):
        plumeread.decode(b"From: a\r\n", encoding="utf-8")


def test_decode_file_passes_its_options_on(tmp_path):
    path = DATA / "rfc2231-names.eml"
    assert plumeread.decode_file(path, hide_file_code=False, encoding="sjis") == \
        run_cli("--encoding=sjis", "--hide-file-code=off", path)[1]
    assert plumeread.decode_file(str(path)) == plumeread.decode(path.read_bytes())
    with pytest.raises(FileNotFoundError):
        plumeread.decode_file(tmp_path / "missing.eml")


def test_the_gil_is_released_while_decoding():
    # With a switch interval of minutes, no thread is made to give up the GIL: the main thread can run
    # while the other decodes only if the decode lets the GIL go.
    big = (b"From: a@example.jp\r\nContent-Type: text/plain; charset=euc-jp\r\n\r\n" +
           b"\xa4\xa2 ascii text \xa4\xa4\r\n" * 200000)
    entered = threading.Event()
    state = {"done": False}

    def decode_big():
        entered.set()
        plumeread.decode(big)
        state["done"] = True

    interval = sys.getswitchinterval()
    sys.setswitchinterval(120)
    try:
        worker = threading.Thread(target=decode_big)
        worker.start()
        entered.wait()
        ran_meanwhile = not state["done"]
        worker.join()
    finally:
        sys.setswitchinterval(interval)
    assert state["done"] and ran_meanwhile


def test_threads_decoding_at_once_get_the_same_results():
    sources = [p.read_bytes() for p in FIXTURES if p.suffix == ".eml"]
    expected = [plumeread.decode(s, encoding="sjis") for s in sources]
    results = [None] * 4

    def decode_all(slot):
        results[slot] = [plumeread.decode(s, encoding="sjis") for s in sources * 5]

    threads = [threading.Thread(target=decode_all, args=(slot,)) for slot in range(4)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert all(r == expected * 5 for r in results)


def test_iter_archive_names_and_sources_equal_plumeread_cli_results(archive, tmp_path):
    out = tmp_path / "out"
    code, _ = run_cli("-q", "-o", out, archive / "Maildir", archive / "nested", archive / "generated.mbox")
    assert code == 1  # not-a-message.txt
    expected = tree(out)
    got = {}
    for name, source in plumeread.iter_archive(archive / "Maildir", str(archive / "nested"),
                                               os.fsencode(archive / "generated.mbox")):
        try:
            got[name] = plumeread.decode(source, encoding="sjis")
        except plumeread.NotAMailError:
            got[name] = None
    assert {n for n, r in got.items() if r is not None} == set(expected)
    assert [n for n, r in got.items() if r is None] == ["nested/deeper/not-a-message.txt.txt"]
    assert all(got[n] == expected[n] for n in expected)
    assert sum(1 for n in got if n.startswith("generated.mbox/")) == 240


def test_iter_archive_leaves_out_the_excluded_folder_and_reports_unreadable_inputs(tmp_path):
    folder = tmp_path / "in"
    (folder / "results").mkdir(parents=True)
    shutil.copy(DATA / "utf-7.eml", folder / "a.eml")
    shutil.copy(DATA / "utf-7.eml", folder / "results" / "old.txt")
    os.symlink(folder / "missing", folder / "broken.eml")
    errors = []
    names = [name for name, _ in plumeread.iter_archive(folder, exclude=folder / "results", on_error=errors.append)]
    assert names == ["in/a.eml.txt"]
    assert len(errors) == 1 and "broken.eml" in errors[0] and "broken link" in errors[0]
    with pytest.raises(OSError, match="broken link"):
        list(plumeread.iter_archive(folder, exclude=folder / "results"))
    with pytest.raises(OSError, match="missing-input"):
        list(plumeread.iter_archive(tmp_path / "missing-input"))


def test_an_iteration_left_early_stops_the_walk(archive):
    walk = plumeread.iter_archive(archive / "generated.mbox")
    assert next(walk)[0] == "generated.mbox/000001.txt"
    walk.close()  # the walk's thread ends; nothing hangs


def test_the_mailbox_module_gives_sources_to_decode(tmp_path):
    mails = [p.read_bytes() for p in FIXTURES if p.suffix == ".eml"]
    write_mbox(tmp_path / "box.mbox", mails)
    box = mailbox.mbox(tmp_path / "box.mbox")
    from_module = [plumeread.decode(box.get_bytes(key), encoding="sjis") for key in box.iterkeys()]
    from_walk = [plumeread.decode(source, encoding="sjis") for _, source in plumeread.iter_archive(tmp_path / "box.mbox")]
    assert len(from_module) == len(mails) and from_module == from_walk

    maildir = mailbox.Maildir(tmp_path / "Maildir")
    keys = {maildir.add(mailbox.MaildirMessage(mail)): mail for mail in mails[:5]}
    for key, mail in keys.items():
        assert plumeread.decode(maildir.get_bytes(key)) == plumeread.decode(mail)


def test_help_reads_well():
    assert "iter_archive" in plumeread.__doc__ and "mailbox" in plumeread.__doc__
    for function in (plumeread.decode, plumeread.decode_file, plumeread.iter_archive):
        assert function.__doc__ and function.__annotations__
    assert plumeread.__version__ == run_cli("--version", check_codes=(0,))[1].decode().split()[-1]
