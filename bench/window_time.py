#!/usr/bin/env python3
"""Times the Plumeread window end to end under Xvfb: from starting it with a mail as its argument until
Copy Result gives the text (wall time, and the CPU time of all its threads, which a loaded machine
disturbs less), and its peak memory, for each mail named; a tiny mail's figures are taken
first and subtracted, so that what remains is the mail's own cost.

Usage: window_time.py PLUMEREAD MAIL... --tiny small.eml [--runs N] [--display :57] [--shift-jis]
                      [--beside OTHER_PLUMEREAD]
(bench/gen_mails.py writes the bench mails a20, e10 and small.) Needs Xvfb and xdotool; the clipboard
is watched and, once after the timing, read back through libX11 (in pieces, as large selections are
handed over). With --beside, a second program (say the window of an older commit) is measured in the
same run, its runs alternating with the first's, so that both see the same load.

How "Copy Result gives the text" is seen: Alt+C is pressed in the window every few milliseconds; Copy
Result is disabled until a result is shown, so the first press that takes the clipboard over (the
program becomes the owner of the CLIPBOARD selection) marks the moment. Peak memory is the process's
VmHWM once it has gone idle (the Source pane is filled after the Result pane).
"""
import argparse
import ctypes
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def x11():
    lib = ctypes.CDLL("libX11.so.6")
    lib.XOpenDisplay.restype = ctypes.c_void_p
    lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    lib.XInternAtom.restype = ctypes.c_ulong
    lib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    lib.XGetSelectionOwner.restype = ctypes.c_ulong
    lib.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    lib.XSetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong]
    lib.XFlush.argtypes = [ctypes.c_void_p]
    lib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    lib.XDefaultRootWindow.restype = ctypes.c_ulong
    lib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    lib.XCreateSimpleWindow.restype = ctypes.c_ulong
    lib.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_int] * 4 + [ctypes.c_uint] + \
        [ctypes.c_ulong] * 2
    lib.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    lib.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
    lib.XConvertSelection.argtypes = [ctypes.c_void_p] + [ctypes.c_ulong] * 5
    lib.XPending.argtypes = [ctypes.c_void_p]
    lib.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
    lib.XGetWindowProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long,
                                       ctypes.c_int, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                       ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
                                       ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
    lib.XFree.argtypes = [ctypes.c_void_p]
    return lib


def status_value(pid, key):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(key + ":"):
                return int(line.split()[1])  # kB
    return 0


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def wait_idle(pid, quiet=0.5, limit=60.0):
    """Waits until the process has used no CPU for `quiet` seconds."""
    end = time.monotonic() + limit
    last = cpu_ticks(pid)
    still_since = time.monotonic()
    while time.monotonic() < end:
        time.sleep(0.1)
        now = cpu_ticks(pid)
        if now != last:
            last, still_since = now, time.monotonic()
        elif time.monotonic() - still_since >= quiet:
            return


def window_of(pid, env, limit=60.0):
    end = time.monotonic() + limit
    while time.monotonic() < end:
        out = subprocess.run(["xdotool", "search", "--pid", str(pid), "--name", "^Plumeread$"],
                             env=env, capture_output=True, text=True).stdout.split()
        if out:
            return out[0]
        time.sleep(0.01)
    return None


def clipboard_length(lib, dpy, limit=120.0):
    """The clipboard's text (UTF8_STRING) in characters, or -1: asked for into a window of our own,
    and taken piece by piece when the owner hands it over so (the INCR protocol of ICCCM 2.7.2)."""
    selection_notify, property_notify, property_new_value = 31, 28, 0
    property_change_mask = 1 << 22
    atom = lambda name: lib.XInternAtom(dpy, name, 0)
    clipboard, utf8, incr, target = atom(b"CLIPBOARD"), atom(b"UTF8_STRING"), atom(b"INCR"), atom(b"PLUMEREAD_BENCH")
    window = lib.XCreateSimpleWindow(dpy, lib.XDefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0)
    lib.XSelectInput(dpy, window, property_change_mask)
    event = (ctypes.c_long * 24)()  # an XEvent; the fields read are those of XSelectionEvent and XPropertyEvent
    end = time.monotonic() + limit

    def next_event(kind):
        while time.monotonic() < end:
            if lib.XPending(dpy) == 0:
                time.sleep(0.001)
                continue
            lib.XNextEvent(dpy, ctypes.byref(event))
            if (event[0] & 0xFFFFFFFF) == kind:
                return True
        return False

    def take_property():
        kind, fmt, items, after = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_ulong(), ctypes.c_ulong()
        data = ctypes.c_void_p()
        if lib.XGetWindowProperty(dpy, window, target, 0, 1 << 28, 1, 0, ctypes.byref(kind), ctypes.byref(fmt),
                                  ctypes.byref(items), ctypes.byref(after), ctypes.byref(data)) != 0:
            return None, b""
        size = items.value * (fmt.value // 8 if fmt.value in (8, 16) else 8 if fmt.value == 32 else 0)
        piece = ctypes.string_at(data, size) if data.value else b""
        if data.value:
            lib.XFree(data)
        return kind.value, piece

    try:
        lib.XConvertSelection(dpy, clipboard, utf8, target, window, 0)
        lib.XFlush(dpy)
        if not next_event(selection_notify) or event[7] == 0:  # property None: refused
            return -1
        kind, text = take_property()
        if kind == incr:
            text = b""
            while True:
                if not next_event(property_notify):
                    return -1
                if event[5] != target or (event[7] & 0xFFFFFFFF) != property_new_value:
                    continue
                _, piece = take_property()
                if not piece:
                    break
                text += piece
        elif kind != utf8:
            return -1
        return len(text.decode("utf-8", errors="replace"))
    finally:
        lib.XDestroyWindow(dpy, window)
        lib.XFlush(dpy)


def one_run(program, mail, display, lib, dpy, clipboard, shift_jis):
    work = tempfile.mkdtemp(prefix="plumeread-wt.")
    os.mkdir(os.path.join(work, "cfg"))
    if shift_jis:  # the window's default is the Unicode result
        with open(os.path.join(work, "cfg", "plumerd.ini"), "w") as f:
            f.write("[OPTION]\r\nUNICODE_RESULT=0\r\n")
    runtime = os.path.join(work, "runtime")
    os.mkdir(runtime, 0o700)
    env = dict(os.environ, DISPLAY=display, XDG_RUNTIME_DIR=runtime, PLUMEREAD_CONFIG_DIR=os.path.join(work, "cfg"),
               XDG_CONFIG_HOME=os.path.join(work, "xdg"))
    env.pop("QT_QPA_PLATFORM", None)
    # Nobody owns the clipboard when the run starts.
    lib.XSetSelectionOwner(dpy, clipboard, 0, 0)
    lib.XSync(dpy, 0)
    start = time.monotonic()
    proc = subprocess.Popen([program, mail], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        window = window_of(proc.pid, env)
        if window is None:
            raise RuntimeError("the window did not appear")
        # The window may be found before it can take the focus.
        for _ in range(200):
            if subprocess.run(["xdotool", "windowfocus", "--sync", window], env=env, timeout=10,
                              stderr=subprocess.DEVNULL).returncode == 0:
                break
            time.sleep(0.01)
        end = time.monotonic() + 120
        while time.monotonic() < end:
            subprocess.run(["xdotool", "key", "--window", window, "alt+c"], env=env)
            lib.XSync(dpy, 0)
            if lib.XGetSelectionOwner(dpy, clipboard) != 0:
                break
            time.sleep(0.005)
        else:
            raise RuntimeError("Copy Result never gave the text")
        elapsed = time.monotonic() - start
        cpu = cpu_ticks(proc.pid) / os.sysconf("SC_CLK_TCK")
        wait_idle(proc.pid)
        peak_kb = status_value(proc.pid, "VmHWM")
        length = clipboard_length(lib, dpy)
        return elapsed, peak_kb, length, cpu
    finally:
        proc.terminate()
        try:
            proc.wait(timeout=30)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
        shutil.rmtree(work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("mails", nargs="+")
    parser.add_argument("--tiny", required=True, help="a tiny mail whose figures are subtracted")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--display", default=":57")
    parser.add_argument("--screen", default="1400x1000x24")
    parser.add_argument("--shift-jis", action="store_true", help="the Shift_JIS result instead of the Unicode one")
    parser.add_argument("--beside", help="a second program measured in the same run, alternating with the first")
    args = parser.parse_args()

    xvfb = subprocess.Popen(["Xvfb", args.display, "-screen", "0", args.screen, "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        lib = x11()
        dpy = None
        for _ in range(100):
            dpy = lib.XOpenDisplay(args.display.encode())
            if dpy:
                break
            time.sleep(0.1)
        if not dpy:
            sys.exit("Xvfb did not start")
        clipboard = lib.XInternAtom(dpy, b"CLIPBOARD", 0)

        programs = [args.program] + ([args.beside] if args.beside else [])

        def measure(mail):
            """Each program's runs of one mail, alternating: {program: (median s, peak kB, length, runs, median CPU s)}."""
            runs = {program: [] for program in programs}
            for _ in range(args.runs):
                for program in programs:
                    runs[program].append(one_run(program, mail, args.display, lib, dpy, clipboard, args.shift_jis))
            return {program: (statistics.median(r[0] for r in rs), max(r[1] for r in rs), rs[-1][2],
                              [round(r[0], 3) for r in rs], statistics.median(r[3] for r in rs))
                    for program, rs in runs.items()}

        tiny = measure(args.tiny)
        mails = {mail: measure(mail) for mail in args.mails}
        for program in programs:
            if len(programs) > 1:
                print(f"== {program}")
            tiny_time, tiny_peak, _, tiny_runs, tiny_cpu = tiny[program]
            print(f"tiny: {tiny_time:.3f} s {tiny_runs} (CPU {tiny_cpu:.2f} s), peak {tiny_peak / 1024:.1f} MB")
            for mail, figures in mails.items():
                t, peak, length, runs, cpu = figures[program]
                size = os.path.getsize(mail)
                print(f"{os.path.basename(mail)}: {t - tiny_time:.3f} s above the tiny mail (runs {runs}), "
                      f"CPU {cpu - tiny_cpu:.2f} s above it; "
                      f"peak {(peak - tiny_peak) * 1024 / size:.1f}x the mail above the tiny mail "
                      f"({peak / 1024:.1f} MB); clipboard {length} characters")
    finally:
        xvfb.terminate()
        xvfb.wait()


if __name__ == "__main__":
    main()
