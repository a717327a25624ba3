#!/usr/bin/env python3
"""How soon the notch opens under a resting pointer: the time from the pointer
entering the top band of the collapsed notch to the first frame of the
opening.

Runs the program under a private Xvfb without a compositor (where every frame
of the panel sets its window's bounding shape) with a private home and
session bus. bench/hover/HoverProbe.c (built here on first use) rests the
pointer 120 points below the notch, so the hover timer runs at its fast pace,
then moves it into the band and waits for the window's next shape.

    bench/hoveropen.py [--tries 20] [--program build/tallyo]
"""

import argparse
import os
import shutil
import statistics
import subprocess
import time

import xsession

PROBE_SOURCE = os.path.join(xsession.ROOT, "bench", "hover", "HoverProbe.c")
PROBE = os.path.join(xsession.ROOT, "build", "bench-hover", "HoverProbe")


def build_probe():
    xsession.build_helper(PROBE_SOURCE, PROBE, ["cc"], ["x11", "xext", "xtst"])


def notch_window(display):
    """The program's window at the top centre of the screen."""
    env = {"DISPLAY": display, "PATH": os.environ.get("PATH", "/usr/bin:/bin")}
    ids = subprocess.run(["xdotool", "search", "--name", "^tallyo$"], env=env, capture_output=True,
                         text=True).stdout.split()
    best = None
    for wid in ids:
        info = subprocess.run(["xwininfo", "-id", wid], env=env, capture_output=True, text=True).stdout
        fields = {}
        for line in info.splitlines():
            if ":" in line:
                key, _, value = line.strip().partition(":")
                fields[key] = value.strip()
        try:
            x, y = int(fields["Absolute upper-left X"]), int(fields["Absolute upper-left Y"])
            w = int(fields["Width"])
        except (KeyError, ValueError):
            continue
        if y == 0 and w >= 196 and (best is None or w > best[1]):
            best = (wid, w, x)
    return best


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--tries", type=int, default=20)
    parser.add_argument("--program", default=xsession.TALLYO)
    args = parser.parse_args()
    if not os.access(args.program, os.X_OK):
        xsession.require_release_build()
    build_probe()
    with xsession.xvfb() as display, xsession.session_bus() as bus:
        home = xsession.prepare_home(display, bus, args.program)
        runtime = xsession.runtime_dir()
        process = subprocess.Popen([args.program], env=xsession.environment(display, home, runtime, bus),
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            time.sleep(3)
            found = notch_window(display)
            if not found:
                raise SystemExit("no notch window found")
            wid, width, x = found
            centre = x + width // 2
            out = subprocess.run([PROBE, wid, str(centre), "4", str(centre), "120", str(args.tries)],
                                 env={"DISPLAY": display}, capture_output=True, text=True, timeout=600).stdout
            delays = [float(v) for v in out.split() if float(v) >= 0]
            misses = len(out.split()) - len(delays)
            if not delays:
                raise SystemExit("the notch never opened")
            print(f"{len(delays)} openings ({misses} missed): median {statistics.median(delays):.0f} ms, "
                  f"range {min(delays):.0f}-{max(delays):.0f} ms")
        finally:
            xsession.stop(process)
            shutil.rmtree(runtime, ignore_errors=True)
            shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    main()
