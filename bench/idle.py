#!/usr/bin/env python3
"""What tallyo costs at rest: CPU and memory with the notch collapsed and the
pointer away.

Runs build/tallyo (Release) under a private Xvfb and session bus with a
private home, in four set-ups: the mascot shown or hidden, with a timer
running on today's task (the cat types) or none. Each set-up settles for
--settle seconds, then the time its threads spent on a CPU (/proc/PID/task/*/
schedstat) is read over --seconds; the resident memory is read at the end.
The set-ups run one after another, each in its own X server; with --runs N
each is measured N times and the table gives the median and range.

Beside each set-up, the floor: bench/idle/IdleFloor.cpp (built here on first
use), a bare Qt program that wakes as often as tallyo does in that set-up and
puts frames of the same sizes, drawing nothing. It shows what waking and
putting alone cost on the machine at hand.

    bench/idle.py [--runs 1] [--seconds 60] [--settle 10] [--program build/tallyo]
"""

import argparse
import os
import shutil
import statistics
import subprocess
import tempfile
import time

import xsession

FLOOR_SOURCE = os.path.join(xsession.ROOT, "bench", "idle", "IdleFloor.cpp")
FLOOR = os.path.join(xsession.ROOT, "build", "bench-idle", "IdleFloor")

# Each set-up with the wake-ups and puts of tallyo in it: the cat's frame
# (31 × 23 device pixels), the pulsing dot's step (14 × 24) and the running
# time (80 × 24), on one clock.
SETUPS = [
    ("cat typing (timer running, mascot shown)", True, True, ["10", "31x23/1", "14x24/2", "80x24/10"]),
    ("timer running, mascot hidden", False, True, ["5", "14x24/1", "80x24/5"]),
    ("no timer, mascot shown (cat asleep)", True, False, ["4", "31x23/1"]),
    ("no timer, mascot hidden", False, False, ["1"]),
]


def build_floor():
    if os.path.exists(FLOOR) and os.path.getmtime(FLOOR) >= os.path.getmtime(FLOOR_SOURCE):
        return
    os.makedirs(os.path.dirname(FLOOR), exist_ok=True)
    flags = subprocess.run(["pkg-config", "--cflags", "--libs", "Qt6Widgets", "x11"], check=True,
                           capture_output=True, text=True).stdout.split()
    subprocess.run(["c++", "-std=c++17", "-O2", "-fPIC", FLOOR_SOURCE, "-o", FLOOR] + flags, check=True)


def measure(command, show_jorv, running_task, seconds, settle):
    """tallyo (or the floor, when show_jorv is None) at rest: CPU %, MB."""
    with xsession.xvfb() as display, xsession.session_bus() as bus:
        if show_jorv is None:
            home = tempfile.mkdtemp(prefix="tallyo-floor-")
        else:
            home = xsession.prepare_home(display, bus, command[0])
            xsession.write_data(home, show_jorv, running_task)
        runtime = xsession.runtime_dir()
        env = xsession.environment(display, home, runtime, bus, {"TALLYO_STARTUP_MARKS": "1"})
        process = subprocess.Popen(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        try:
            xsession.read_marks(process, "painted")
            xsession.move_pointer_away(display)
            time.sleep(settle)
            start_ns, start = xsession.cpu_ns(process.pid), time.monotonic()
            time.sleep(seconds)
            spent, elapsed = xsession.cpu_ns(process.pid) - start_ns, time.monotonic() - start
            rss = xsession.rss_mb(process.pid)
        finally:
            xsession.stop(process)
            shutil.rmtree(runtime, ignore_errors=True)
            shutil.rmtree(home, ignore_errors=True)
    return 100.0 * spent / 1e9 / elapsed, rss


def span(values, unit, digits=2):
    if len(values) == 1:
        return f"{values[0]:.{digits}f} {unit}"
    return (f"{statistics.median(values):.{digits}f} {unit} "
            f"({min(values):.{digits}f}–{max(values):.{digits}f})")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=1)
    parser.add_argument("--seconds", type=float, default=60)
    parser.add_argument("--settle", type=float, default=10)
    parser.add_argument("--program", default=xsession.TALLYO)
    args = parser.parse_args()
    xsession.require_release_build()
    program = os.path.abspath(args.program)

    build_floor()
    print(f"Idle, collapsed notch, pointer away; CPU over {args.seconds:.0f} s after {args.settle:.0f} s\n")
    print("| set-up | CPU (% of a core) | resident memory | floor: waking and putting alone |")
    print("|---|---|---|---|")
    for name, show_jorv, running_task, floor_args in SETUPS:
        results = [measure([program], show_jorv, running_task, args.seconds, args.settle) for _ in range(args.runs)]
        floors = [measure([FLOOR, *floor_args], None, None, args.seconds, min(args.settle, 3))[0]
                  for _ in range(args.runs)]
        print(f"| {name} | {span([cpu for cpu, _ in results], '%')} | {span([rss for _, rss in results], 'MB', 0)} "
              f"| {span(floors, '%')} |", flush=True)
    print("\ngoals: under 0.2 % with the cat typing, under 0.1 % with it hidden")


if __name__ == "__main__":
    main()
