#!/usr/bin/env python3
"""Times the Plumeread window end to end under Xvfb: from starting it with a mail as its argument until
Copy Result gives the text (wall time, and the CPU time of all its threads, which a loaded machine
disturbs less), and its peak memory, for each mail named; a tiny mail's figures are taken
first and subtracted, so that what remains is the mail's own cost.

Usage: window_time.py PLUMEREAD MAIL... --tiny small.eml [--runs N] [--display :57] [--shift-jis]
(bench/gen_mails.py writes the bench mails a20, e10 and small.) Needs Xvfb and xdotool; the clipboard
is watched through libX11 and read back once, after the timing, through Tk.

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


def clipboard_length(display):
    code = ("import tkinter,sys\nr=tkinter.Tk();r.withdraw()\n"
            "try: print(len(r.clipboard_get(type='UTF8_STRING')))\nexcept Exception: print(-1)\n")
    out = subprocess.run([sys.executable, "-c", code], env=dict(os.environ, DISPLAY=display),
                         capture_output=True, text=True, timeout=120).stdout.strip()
    return int(out or -1)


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
        length = clipboard_length(display)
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

        def measure(mail):
            runs = [one_run(args.program, mail, args.display, lib, dpy, clipboard, args.shift_jis) for _ in range(args.runs)]
            return (statistics.median(r[0] for r in runs), max(r[1] for r in runs), runs[-1][2],
                    [round(r[0], 3) for r in runs], statistics.median(r[3] for r in runs))

        tiny_time, tiny_peak, _, tiny_runs, tiny_cpu = measure(args.tiny)
        print(f"tiny: {tiny_time:.3f} s {tiny_runs} (CPU {tiny_cpu:.2f} s), peak {tiny_peak / 1024:.1f} MB")
        for mail in args.mails:
            t, peak, length, runs, cpu = measure(mail)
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
