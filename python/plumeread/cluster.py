"""python3 -m plumeread.cluster: decodes a whole archive on a Dask cluster.

    python3 -m plumeread.cluster -o OUT [--scheduler ADDRESS] [-q] [--skip-existing]
                                 [--encoding sjis|utf8] INPUT...

It writes the same result tree as ``plumeread-cli -o OUT INPUT...``: the same names, the same bytes,
each result written atomically, with the same exit codes (0 every mail decoded, 1 some inputs are not
mail, 2 some could not be read or written, or the cluster failed), a progress line on a terminal and
one summary line.

Only this process (the client) reads the inputs and writes the results. It walks the inputs as
plumeread-cli does and sends the mails' bytes in batches to the workers, which decode them with the
library and send the results back: the workers need plumeread installed, but no shared file system.
Only a few batches are in flight at a time, so memory stays bounded whatever the archive's size.

Without --scheduler it starts a LocalCluster with one worker per core and stops it at the end. Its
workers are threads of this process by default: the decode lets the GIL go, so they decode in
parallel, and the mails pass to them without being copied. --processes gives each worker a process
of its own, as on a real cluster.
"""

from __future__ import annotations

import argparse
import logging
import os
import sys
import warnings
from typing import Dict, List, Optional, Sequence, Tuple

from plumeread import _plumeread

PROGRAM = "plumeread.cluster"

# A batch is sent once it holds this many mails or bytes (a larger mail goes alone).
BATCH_MAILS = 256
BATCH_BYTES = 4 << 20
# Batches in flight per worker thread: enough to keep every worker busy while results come back.
BATCHES_PER_THREAD = 3


def decode_batch(sources: List[bytes], options: Dict[str, object]) -> List[Optional[bytes]]:
    """Runs on a worker: each mail's result as the bytes of its file, None for a source that is not mail."""
    return [_plumeread.decode_to_bytes(source, **options) for source in sources]


def write_result(report: _plumeread.RunReport, place: bytes, data: bytes, size: int) -> None:
    """Hands one result to the writer (a thread of its own); a test watches the results through it."""
    report.write(place, data, size)


def parse_arguments(argv: Optional[Sequence[str]]) -> argparse.Namespace:
    parser = argparse.ArgumentParser(
        prog=f"python3 -m {PROGRAM}",
        description="Decode every mail of the inputs (files, folders, Maildirs, mboxes) on a Dask cluster into "
                    "one result file per mail below OUT, as plumeread-cli -o OUT does.")
    parser.add_argument("inputs", nargs="+", metavar="INPUT", help="mail files, folders and mbox files")
    parser.add_argument("-o", "--output", required=True, metavar="OUT", help="the folder for the results")
    parser.add_argument("--scheduler", metavar="ADDRESS",
                        help="the Dask scheduler, such as tcp://host:8786 (default: a LocalCluster on this machine)")
    parser.add_argument("--workers", type=int, default=os.cpu_count() or 1, metavar="N",
                        help="workers of the LocalCluster (default: the number of cores)")
    parser.add_argument("--processes", action="store_true",
                        help="run the LocalCluster's workers as processes rather than threads of this one")
    parser.add_argument("--timeout", type=float, default=30.0, metavar="SECONDS",
                        help="how long to wait for the scheduler to answer (default 30)")
    parser.add_argument("--batch-mails", type=int, default=BATCH_MAILS, metavar="N",
                        help=f"mails sent to a worker at once (default {BATCH_MAILS})")
    parser.add_argument("-q", "--quiet", action="store_true", help="no progress line and no summary line")
    parser.add_argument("--skip-existing", action="store_true",
                        help="leave out a mail whose result file is newer than its source")
    parser.add_argument("--encoding", choices=_plumeread.option_values("encoding"), default="sjis",
                        help="result code: sjis (Shift_JIS with CR LF, the default) or utf8 (UTF-8 with LF)")
    parser.add_argument("--paste", action="store_true", help="treat each source as text pasted into the window")
    parser.add_argument("--hide-file-code", choices=_plumeread.option_values("hide-file-code"), default="on",
                        help="leave the encoded content of attachments out (default on)")
    parser.add_argument("--at-correction", choices=_plumeread.option_values("at-correction"), default="on",
                        help="turn full-width at signs into @ in pasted text (default on)")
    parser.add_argument("--charset", choices=_plumeread.option_values("charset"),
                        default="auto", help="read text in this code whatever the labels say (default auto)")
    arguments = parser.parse_args(argv)
    if arguments.batch_mails < 1 or arguments.workers < 1 or arguments.timeout <= 0:
        parser.error("--batch-mails, --workers and --timeout must be positive")
    return arguments


def decode_options(arguments: argparse.Namespace) -> Dict[str, object]:
    return {"paste": arguments.paste, "hide_file_code": arguments.hide_file_code == "on",
            "at_correction": arguments.at_correction == "on", "encoding": arguments.encoding,
            "charset": arguments.charset}


class ArchiveRun:
    """The client's side of a run: walks, sends batches, writes what comes back, counts."""

    def __init__(self, client, arguments: argparse.Namespace, show_progress: bool) -> None:
        from distributed import as_completed

        self.client = client
        self.output = os.fsencode(arguments.output)
        self.inputs = [os.fsencode(path) for path in arguments.inputs]
        self.arguments = arguments
        self.options = decode_options(arguments)
        self.report = _plumeread.RunReport(self.inputs, self.output, show_progress, f"{PROGRAM}: ")
        self.completed = as_completed()
        # Each batch in flight: (name, result place, size) of its mails; their bytes live only in the task.
        self.in_flight: Dict[object, List[Tuple[str, bytes, int]]] = {}

    def limit(self) -> int:
        """Batches in flight at most: a few per worker thread, asked again as workers come and go."""
        threads = sum(self.client.nthreads().values())
        return max(2, BATCHES_PER_THREAD * threads)

    def send(self, mails: List[Tuple[str, bytes, int]], sources: List[bytes]) -> None:
        future = self.client.submit(decode_batch, sources, self.options, pure=False)
        self.in_flight[future] = mails
        self.completed.add(future)
        while len(self.in_flight) >= self.limit():
            self.receive(next(self.completed))

    def receive(self, future) -> None:
        mails = self.in_flight.pop(future)
        try:
            results = future.result()
        except Exception as error:  # a batch lost for good (KilledWorker after repeated deaths, say)
            for name, _, _ in mails:
                self.report.error(f"{name}: {type(error).__name__}: {error}")
            return
        finally:
            future.release()
        for (name, place, size), result in zip(mails, results):
            if result is None:
                self.report.not_mail(name, size)
            else:
                write_result(self.report, place, result, size)

    def run(self) -> int:
        mails: List[Tuple[str, bytes, int]] = []
        sources: List[bytes] = []
        batch_bytes = 0
        # The walk reads each mail (and with --skip-existing tests its result) on a thread of its own.
        walk = _plumeread.ArchiveWalk(self.inputs, self.output, read_mails=True,
                                      skip_done_below=self.output if self.arguments.skip_existing else None)
        for mail in walk:
            if not mail.readable:
                self.report.error(mail.error)
                continue
            if mail.done:
                self.report.skipped(mail.size)
                continue
            source = mail.read()
            if sources and batch_bytes + len(source) > BATCH_BYTES:
                self.send(mails, sources)
                mails, sources, batch_bytes = [], [], 0
            mails.append((mail.name, mail.result_bytes, len(source)))
            sources.append(source)
            batch_bytes += len(source)
            if len(sources) >= self.arguments.batch_mails:
                self.send(mails, sources)
                mails, sources, batch_bytes = [], [], 0
        if sources:
            self.send(mails, sources)
        for future in self.completed:
            self.receive(future)
        line, code = self.report.finish()
        if not self.arguments.quiet:
            print(f"{PROGRAM}: {line}", file=sys.stderr, flush=True)
        return code


def connect(arguments: argparse.Namespace):
    """The client, and the LocalCluster it started (None with --scheduler)."""
    from distributed import Client, LocalCluster

    if arguments.scheduler:
        return Client(arguments.scheduler, timeout=arguments.timeout, direct_to_workers=True), None
    # The scheduler always serves HTTP (its metrics): on this machine only, on a free port.
    cluster = LocalCluster(n_workers=arguments.workers, threads_per_worker=1, processes=arguments.processes,
                           dashboard_address="127.0.0.1:0", silence_logs=logging.ERROR)
    return Client(cluster, timeout=arguments.timeout, direct_to_workers=True), cluster


def run(arguments: argparse.Namespace, client=None) -> int:
    """Runs the archive on `client`, or on a client of its own. Returns the exit code."""
    output = os.fsencode(arguments.output)
    shared = _plumeread.shared_result_place([os.fsencode(path) for path in arguments.inputs], output)
    if shared is not None:
        print(f"{PROGRAM}: {shared}", file=sys.stderr)
        return 2
    try:
        os.makedirs(output, exist_ok=True)
    except OSError as error:
        print(f"{PROGRAM}: cannot make the folder '{arguments.output}': {error.strerror}", file=sys.stderr)
        return 2
    show_progress = not arguments.quiet and sys.stderr.isatty()
    # The mails travel inside their tasks on purpose: a task whose worker dies is run again elsewhere,
    # while data scattered to that worker would be lost with it.
    warnings.filterwarnings("ignore", message="Large object of size", category=UserWarning)
    if client is not None:
        return ArchiveRun(client, arguments, show_progress).run()
    try:
        client, cluster = connect(arguments)
    except (OSError, TimeoutError) as error:
        where = f"the scheduler at {arguments.scheduler}" if arguments.scheduler else "a local cluster"
        print(f"{PROGRAM}: cannot reach {where} within {arguments.timeout:g} s: {error}", file=sys.stderr)
        return 2
    try:
        return ArchiveRun(client, arguments, show_progress).run()
    finally:
        client.close()
        if cluster is not None:
            cluster.close()


def main(argv: Optional[Sequence[str]] = None) -> int:
    arguments = parse_arguments(argv)
    try:
        return run(arguments)
    except KeyboardInterrupt:
        print(f"{PROGRAM}: interrupted", file=sys.stderr)
        return 2
    except Exception as error:  # the cluster went away mid-run, say
        print(f"{PROGRAM}: the run failed: {type(error).__name__}: {error}", file=sys.stderr)
        return 2


if __name__ == "__main__":
    sys.exit(main())
