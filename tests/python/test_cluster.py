"""python3 -m plumeread.cluster on a LocalCluster of two worker processes: the result tree equals
plumeread-cli's byte for byte, --skip-existing, a worker killed mid-run loses no result and writes none
twice, and a scheduler that does not answer gives a clear error and exit 2 in bounded time."""
import collections
import os
import signal
import socket
import subprocess
import sys

import pytest

from conftest import run_cli, tree

distributed = pytest.importorskip("distributed")
from plumeread import cluster  # noqa: E402


@pytest.fixture(scope="module")
def client():
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address="127.0.0.1:0",
                                  silence_logs=40) as local, distributed.Client(local) as connected:
        yield connected


def inputs_of(archive):
    return [str(archive / "Maildir"), str(archive / "generated.mbox"), str(archive / "nested")]


def cli_tree(archive, tmp_path, *options):
    out = tmp_path / "cli"
    code, _ = run_cli("-q", "-j", "2", *options, "-o", out, *inputs_of(archive))
    return code, tree(out)


def run_on(client, *argv):
    return cluster.run(cluster.parse_arguments(list(argv)), client)


@pytest.mark.parametrize("options", [[], ["--encoding=utf8", "--hide-file-code=off"]], ids=["sjis", "utf8-hide-off"])
def test_the_result_tree_equals_plumeread_cli(client, archive, tmp_path, options, capfd):
    expected_code, expected = cli_tree(archive, tmp_path, *options)
    out = tmp_path / "dask"
    code = run_on(client, "--batch-mails", "16", *options, "-o", str(out), *inputs_of(archive))
    assert (code, expected_code) == (1, 1)  # the fixtures hold one file that is not mail
    assert tree(out) == expected
    assert len(expected) > 240
    err = capfd.readouterr().err
    assert "plumeread.cluster: '" in err and "not-a-message.txt' does not look like a mail message" in err
    summary = [line for line in err.splitlines() if " decoded, " in line]
    assert summary == [f"plumeread.cluster: {len(expected)} decoded, 1 not mail, 0 errors" + summary[0].split("errors")[1]]


def test_skip_existing_leaves_done_results_alone(client, archive, tmp_path, capfd):
    out = tmp_path / "dask"
    assert run_on(client, "-q", "-o", str(out), str(archive / "generated.mbox")) == 0
    first = {p: p.stat().st_mtime_ns for p in out.rglob("*.txt")}
    (out / "generated.mbox" / "000007.txt").unlink()
    assert run_on(client, "--skip-existing", "-o", str(out), str(archive / "generated.mbox")) == 0
    assert "plumeread.cluster: 1 decoded, 0 not mail, 0 errors, 239 skipped as done" in capfd.readouterr().err
    again = {p: p.stat().st_mtime_ns for p in out.rglob("*.txt")}
    assert set(again) == set(first)
    assert [p.name for p in again if again[p] != first.get(p)] == ["000007.txt"]


def test_a_worker_killed_mid_run_loses_no_result_and_writes_none_twice(client, archive, tmp_path, monkeypatch):
    _, expected = cli_tree(archive, tmp_path)
    writes = collections.Counter()
    killed = {}
    write = cluster.write_result

    def write_and_kill(report, place, data, size):
        writes[place] += 1
        if sum(writes.values()) == 20:
            # The worker with the most batches at hand (being decoded, or their results not yet taken)
            # dies with them.
            processing, held = client.processing(), client.has_what()
            address = max(processing, key=lambda worker: len(processing[worker]) + len(held.get(worker, ())))
            killed.update(pid=client.run(os.getpid, workers=[address])[address],
                          batches=len(processing[address]) + len(held.get(address, ())))
            os.kill(killed["pid"], signal.SIGKILL)
        write(report, place, data, size)

    monkeypatch.setattr(cluster, "write_result", write_and_kill)
    out = tmp_path / "dask"
    assert run_on(client, "-q", "--batch-mails", "4", "-o", str(out), *inputs_of(archive)) == 1
    assert killed["batches"] > 0 and killed["pid"] not in client.run(os.getpid).values()
    assert tree(out) == expected
    assert set(writes.values()) == {1} and len(writes) == len(expected)
    assert not [p for p in out.rglob("*") if p.name.startswith(".")]  # no temporary file left


def silent_listener():
    """A socket that accepts connections but never says a word."""
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    return listener


@pytest.mark.parametrize("kind", ["silent", "closed"])
def test_a_scheduler_that_does_not_answer_is_a_clear_error(archive, tmp_path, kind):
    listener = silent_listener()
    port = listener.getsockname()[1]
    if kind == "closed":
        listener.close()
    try:
        done = subprocess.run([sys.executable, "-m", "plumeread.cluster", "--scheduler", f"tcp://127.0.0.1:{port}",
                               "--timeout", "3", "-o", str(tmp_path / "out"), str(archive / "generated.mbox")],
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=60)
    finally:
        listener.close()
    assert done.returncode == 2
    assert f"plumeread.cluster: cannot reach the scheduler at tcp://127.0.0.1:{port} within 3 s" in done.stderr
    assert not list((tmp_path / "out").rglob("*.txt"))


def test_the_command_starts_and_stops_a_local_cluster(archive, tmp_path):
    out = tmp_path / "out"
    done = subprocess.run([sys.executable, "-m", "plumeread.cluster", "--workers", "2", "-o", str(out),
                           str(archive / "generated.mbox")], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          text=True, timeout=120)
    assert done.returncode == 0, done.stderr
    assert done.stderr.count("\n") == 1 and done.stderr.startswith("plumeread.cluster: 240 decoded, 0 not mail, 0 errors")
    code, expected = run_cli("-q", "-o", tmp_path / "cli", archive / "generated.mbox")
    assert tree(out) == tree(tmp_path / "cli")
