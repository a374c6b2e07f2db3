"""What the Python package's tests share: plumeread-cli, the fixtures, and the archives they decode."""
import os
import pathlib
import subprocess
import sys

import pytest

CLI = os.environ.get("PLUMEREAD_CLI", "")
DATA = pathlib.Path(os.environ.get("PLUMEREAD_TEST_DATA", pathlib.Path(__file__).parents[1] / "data"))
ROOT = pathlib.Path(__file__).parents[2]
FIXTURES = sorted(p for p in DATA.iterdir() if p.suffix in (".eml", ".txt"))


def run_cli(*arguments, check_codes=(0, 1)):
    """plumeread-cli's exit code and standard output."""
    done = subprocess.run([CLI, *map(str, arguments)], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    assert done.returncode in check_codes, done.stderr.decode(errors="replace")
    return done.returncode, done.stdout


def tree(folder: pathlib.Path):
    """Every file below folder, by its relative path, with its bytes."""
    return {str(p.relative_to(folder)): p.read_bytes() for p in sorted(folder.rglob("*")) if p.is_file()}


def write_mbox(path: pathlib.Path, mails):
    """The mails as one mbox (mboxrd quoting), as the command-line tool's tests write it."""
    with open(path, "wb") as box:
        for number, mail in enumerate(mails):
            if number:
                box.write(b"\n")
            box.write(b"From sender@example.jp Mon Jan  1 00:00:00 2024\n")
            for line in mail.splitlines(keepends=True):
                if line.lstrip(b">").startswith(b"From "):
                    line = b">" + line
                box.write(line)


@pytest.fixture(scope="session")
def archive(tmp_path_factory):
    """A generated Maildir and mbox (bench/gen_archive.py), nested folders of the fixtures, an mbox of
    them, and one file that is not mail."""
    root = tmp_path_factory.mktemp("archive")
    subprocess.run([sys.executable, str(ROOT / "bench" / "gen_archive.py"), "--maildir", str(root / "Maildir"),
                    "--mbox", str(root / "generated.mbox"), "--count", "240"], check=True, stdout=subprocess.DEVNULL)
    nested = root / "nested" / "deeper"
    nested.mkdir(parents=True)
    mails = [p.read_bytes() for p in FIXTURES if p.suffix == ".eml"]
    for p in FIXTURES:
        (nested / p.name).write_bytes(p.read_bytes())
    write_mbox(root / "nested" / "fixtures.mbox", mails)
    return root
