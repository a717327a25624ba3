#!/usr/bin/env python3
"""What tallyo costs while another program keeps raising its windows.

Runs build/tallyo (Release) with the notch collapsed and the pointer away,
beside bench/restack/Raiser.c: two X11 windows raised in turn RATE times a
second, so the stacking changes RATE times a second. Two desktops:

  openbox  a private Xvfb with openbox, which rewrites the root's
           _NET_CLIENT_LIST_STACKING at every raise (tallyo reads the window
           list from it);
  sway     tests/support/with-sway.sh: sway, headless, with XWayland, told
           over its socket to focus the two windows in turn; each one it
           focuses goes above the notch in X and tallyo puts the notch back on
           top (a restack).

For each desktop and rate it reads the time tallyo's threads spent on a CPU
(/proc/PID/task/*/schedstat) over --seconds while the raiser runs, and the
restacks the raiser saw (an override-redirect window going up the stack, one
per burst), after --settle seconds at rest. With no raiser (rate 0) it gives
the same desktop at rest.

    bench/restack.py [--rates 0 24 94] [--seconds 20] [--settle 10] [--only sway] [--program build/tallyo]
"""

import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import xsession

RAISER_SOURCE = os.path.join(xsession.ROOT, "bench", "restack", "Raiser.c")
RAISER = os.path.join(xsession.ROOT, "build", "bench-restack", "Raiser")
WITH_SWAY = os.path.join(xsession.ROOT, "tests", "support", "with-sway.sh")


def measure(program, display, home, bus, rate, seconds, settle):
    """CPU % of tallyo and restacks a second against RATE raises a second."""
    runtime = xsession.runtime_dir()
    env = xsession.environment(display, home, runtime, bus, {"TALLYO_STARTUP_MARKS": "1"})
    for name in ("WAYLAND_DISPLAY", "XDG_SESSION_TYPE", "SWAYSOCK"):
        if name in os.environ:
            env[name] = os.environ[name]
    process = subprocess.Popen([program], env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    try:
        if "painted" not in xsession.read_marks(process, "painted", timeout=60):
            raise SystemExit("tallyo showed no notch")
        time.sleep(settle)
        raiser = None
        sway = os.environ.get("SWAYSOCK")
        if rate > 0:
            # On sway the windows go up in X as sway focuses them, told over
            # its socket; a raise of their own it does not follow.
            raiser = subprocess.Popen([RAISER, "0" if sway else str(rate), str(seconds + 2)],
                                      env={"DISPLAY": display}, stdout=subprocess.PIPE, text=True)
            time.sleep(1)  # its windows mapped and raising
        start_ns, start = xsession.cpu_ns(process.pid), time.monotonic()
        if raiser and sway:
            focus_in_turn(sway, rate, seconds)
        else:
            time.sleep(seconds)
        spent, elapsed = xsession.cpu_ns(process.pid) - start_ns, time.monotonic() - start
        restacks = 0.0
        if raiser:
            out, _ = raiser.communicate(timeout=30)
            fields = out.split()
            restacks = int(fields[3]) / (seconds + 2) if len(fields) == 4 else float("nan")
    finally:
        xsession.stop(process)
        shutil.rmtree(runtime, ignore_errors=True)
    return 100.0 * spent / (elapsed * 1e9), restacks


def focus_in_turn(socket_path, rate, seconds):
    """Has sway focus the raiser's two windows in turn, RATE times a second."""
    import socket
    import struct
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as ipc:
        ipc.connect(socket_path)
        start = time.monotonic()
        for n in range(int(rate * seconds)):
            command = f'[title="^raiser {n % 2}$"] focus'.encode()
            ipc.sendall(b"i3-ipc" + struct.pack("=II", len(command), 0) + command)
            header = b""
            while len(header) < 14:
                header += ipc.recv(14 - len(header))
            length = struct.unpack("=II", header[6:])[0]
            while length > 0:
                length -= len(ipc.recv(length))
            wait = start + (n + 1) / rate - time.monotonic()
            if wait > 0:
                time.sleep(wait)


def run(desktop, args):
    rows = []
    bus_context = xsession.session_bus()
    if desktop == "openbox":
        with xsession.xvfb() as display, bus_context as bus:
            home = xsession.prepare_home(display, bus, args.program)
            wm = subprocess.Popen(["openbox"], env={"DISPLAY": display, "PATH": os.environ.get("PATH", ""),
                                                    "HOME": home},
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(1)
            try:
                for rate in args.rates:
                    rows.append((desktop, rate) + measure(args.program, display, home, bus, rate, args.seconds,
                                                          args.settle))
            finally:
                xsession.stop(wm, signal.SIGTERM)
    else:
        display = os.environ["DISPLAY"]
        with xsession.xvfb() as private, bus_context as bus:
            home = xsession.prepare_home(private, bus, args.program)
        with xsession.session_bus() as bus:
            for rate in args.rates:
                rows.append((desktop, rate) + measure(args.program, display, home, bus, rate, args.seconds,
                                                      args.settle))
    return rows


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--rates", type=float, nargs="+", default=[0, 24, 94])
    parser.add_argument("--seconds", type=float, default=20)
    parser.add_argument("--settle", type=float, default=10)
    parser.add_argument("--only", choices=["openbox", "sway"])
    parser.add_argument("--program", default=xsession.TALLYO)
    parser.add_argument("--inside", choices=["sway"], help=argparse.SUPPRESS)
    args = parser.parse_args()
    args.program = os.path.abspath(args.program)
    if not os.access(args.program, os.X_OK):
        xsession.require_release_build()
    xsession.build_helper(RAISER_SOURCE, RAISER, ["cc", "-std=c11", "-D_POSIX_C_SOURCE=200809L"], ["x11"])
    if args.inside:
        for row in run(args.inside, args):
            print("row", *row)
        return
    rows = []
    if args.only in (None, "openbox"):
        rows += run("openbox", args)
    if args.only in (None, "sway"):
        inner = [sys.executable, os.path.abspath(__file__), "--inside", "sway", "--program", args.program,
                 "--seconds", str(args.seconds), "--settle", str(args.settle), "--rates"] + [str(r) for r in args.rates]
        out = subprocess.run(["bash", WITH_SWAY] + inner, capture_output=True, text=True)
        for line in out.stdout.splitlines():
            if line.startswith("row "):
                _, desktop, rate, cpu, restacks = line.split()
                rows.append((desktop, float(rate), float(cpu), float(restacks)))
        if out.returncode != 0:
            sys.stderr.write(out.stderr)
    print("| desktop | raises a second | tallyo's CPU | restacks a second |")
    print("|---|---|---|---|")
    for desktop, rate, cpu, restacks in rows:
        print(f"| {desktop} | {rate:g} | {cpu:.2f} % | {restacks:.1f} |")


if __name__ == "__main__":
    main()
