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

The typing cat is measured twice: under xcompmgr (a compositor) and on the
bare server, where the window is cut to the cat.

Beside each set-up, yardsticks (built here on first use), each waking as
often as tallyo does in that set-up and run right after it in the same kind
of X server: bench/idle/QtTwin.cpp, a Qt program (QGuiApplication, a QWindow,
a precise QTimer) that shows each frame by one copy of a pixmap already on
the server; bench/idle/XlibFloor.c, the same in plain Xlib; and with
--put-floor also bench/idle/IdleFloor.cpp, a bare Qt widget that puts frames
of the same sizes. The ratio that counts is tallyo's to the Qt twin; the
table also gives it to the Xlib floor, and the wake-ups a second of each
(times a thread was put on a CPU).

The fixed rates of SETUPS are what tallyo woke for when they were set (the
cat's frames, the dot's steps, the second); a running time's roll now wakes it
more often. So each set-up also runs the Qt twin at tallyo's own rate, measured
in that run: its wake-ups a second, counted the same way as the twin's (every
thread, from schedstat), rounded to a whole number. Wake-ups rather than frames
put: what the twin costs is its wake-ups (a copy on the server is nearly free),
tallyo's frames are not counted outside the program, and a frame it shows is at
least one wake-up. The twin's copies keep the set-up's rates a second (each
frame's EVERY scaled to the new rate), so only its wake-ups change. The goal
"at most 1.5 × the twin at the same rate" is read against this column.

    bench/idle.py [--runs 1] [--seconds 60] [--settle 40] [--program build/tallyo] [--put-floor]

The settling time covers the cat's first half minute, in which its part
images fill and a sleeping cat's frames are each sent once to the X server.
"""

import argparse
import contextlib
import os
import signal
import shutil
import statistics
import subprocess
import tempfile
import time

import xsession

FLOOR_SOURCE = os.path.join(xsession.ROOT, "bench", "idle", "IdleFloor.cpp")
FLOOR = os.path.join(xsession.ROOT, "build", "bench-idle", "IdleFloor")
XFLOOR_SOURCE = os.path.join(xsession.ROOT, "bench", "idle", "XlibFloor.c")
XFLOOR = os.path.join(xsession.ROOT, "build", "bench-idle", "XlibFloor")
TWIN_SOURCE = os.path.join(xsession.ROOT, "bench", "idle", "QtTwin.cpp")
TWIN = os.path.join(xsession.ROOT, "build", "bench-idle", "QtTwin")

# Each set-up with the wake-ups and puts of tallyo in it: the cat's frame
# (31 × 23 device pixels), the pulsing dot's step (14 × 24) and the running
# time (80 × 24), on one clock.
# The last field: under a compositor.
SETUPS = [
    ("cat typing, composited", True, True, ["10", "31x23/1", "14x24/2", "80x24/10"], True),
    ("cat typing (timer running, mascot shown)", True, True, ["10", "31x23/1", "14x24/2", "80x24/10"], False),
    ("timer running, mascot hidden", False, True, ["5", "14x24/1", "80x24/5"], False),
    ("no timer, mascot shown (cat asleep)", True, False, ["4", "31x23/1"], False),
    ("no timer, mascot hidden", False, False, ["1"], False),
]


def build_floors():
    for source, binary, compiler, packages in ((FLOOR_SOURCE, FLOOR, ["c++", "-std=c++17", "-fPIC"],
                                                ["Qt6Widgets", "x11"]),
                                               (XFLOOR_SOURCE, XFLOOR, ["cc", "-std=c11", "-D_POSIX_C_SOURCE=200809L"],
                                                ["x11"]),
                                               (TWIN_SOURCE, TWIN, ["c++", "-std=c++17", "-fPIC"],
                                                ["Qt6Gui", "xcb"])):
        xsession.build_helper(source, binary, compiler, packages)


@contextlib.contextmanager
def compositor(display, on):
    if not on:
        yield
        return
    manager = subprocess.Popen(["xcompmgr"], env={"DISPLAY": display, "PATH": os.environ.get("PATH", "")},
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(0.5)
    try:
        yield
    finally:
        xsession.stop(manager, signal.SIGTERM)


def measure(command, show_jorv, running_task, seconds, settle, composited=False):
    """tallyo (or a floor, when show_jorv is None) at rest: CPU %, MB, wake-ups a second."""
    with xsession.xvfb() as display, xsession.session_bus() as bus, compositor(display, composited):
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
            start_ns, start_wakes, start = xsession.cpu_ns(process.pid), xsession.wakes(process.pid), time.monotonic()
            time.sleep(seconds)
            spent, elapsed = xsession.cpu_ns(process.pid) - start_ns, time.monotonic() - start
            woke = xsession.wakes(process.pid) - start_wakes
            rss = xsession.rss_mb(process.pid)
        finally:
            xsession.stop(process)
            shutil.rmtree(runtime, ignore_errors=True)
            shutil.rmtree(home, ignore_errors=True)
    return 100.0 * spent / 1e9 / elapsed, rss, woke / elapsed


def at_rate(floor_args, rate):
    """The twin's arguments for `rate` wake-ups a second, each frame copied as
    often a second as in the set-up."""
    base = int(floor_args[0])
    rate = max(1, round(rate))
    frames = []
    for frame in floor_args[1:]:
        size, _, every = frame.partition("/")
        every = int(every or 1)
        frames.append(f"{size}/{max(1, round(every * rate / base))}")
    return [str(rate), *frames]


def span(values, unit, digits=2):
    if len(values) == 1:
        return f"{values[0]:.{digits}f} {unit}"
    return (f"{statistics.median(values):.{digits}f} {unit} "
            f"({min(values):.{digits}f}–{max(values):.{digits}f})")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=1)
    parser.add_argument("--seconds", type=float, default=60)
    parser.add_argument("--settle", type=float, default=40)
    parser.add_argument("--program", default=xsession.TALLYO)
    parser.add_argument("--put-floor", action="store_true", help="also the bare Qt widget that puts its frames")
    parser.add_argument("--only", help="only the set-ups whose name holds this text")
    args = parser.parse_args()
    xsession.require_release_build()
    program = os.path.abspath(args.program)

    build_floors()
    with open("/proc/loadavg") as f:
        load = " ".join(f.read().split()[:3])
    print(f"Idle, collapsed notch, pointer away; CPU over {args.seconds:.0f} s after {args.settle:.0f} s "
          f"(load average {load} at the start)\n")
    print("| set-up | tallyo CPU (% of a core) | wake-ups/s | resident memory | Qt twin (copies) "
          "| Xlib floor (copies) | ratio to the twin | ratio to the Xlib floor |"
          + " Qt twin at tallyo's rate | ratio to it |"
          + (" Qt put floor |" if args.put_floor else ""))
    print("|---|---|---|---|---|---|---|---|---|---|" + ("---|" if args.put_floor else ""))
    for name, show_jorv, running_task, floor_args, composited in SETUPS:
        if args.only and args.only not in name:
            continue
        results, twins, x_floors, put_floors, own_twins = [], [], [], [], []
        # Each run measures tallyo and the yardsticks one after the other, so
        # that a change of load reaches all alike.
        for _ in range(args.runs):
            results.append(measure([program], show_jorv, running_task, args.seconds, args.settle, composited))
            settle = min(args.settle, 3)
            twins.append(measure([TWIN, *floor_args], None, None, args.seconds, settle, composited))
            own_twins.append(measure([TWIN, *at_rate(floor_args, results[-1][2])], None, None, args.seconds,
                                     settle, composited))
            x_floors.append(measure([XFLOOR, *floor_args], None, None, args.seconds, settle, composited))
            if args.put_floor:
                put_floors.append(measure([FLOOR, *floor_args], None, None, args.seconds, settle, composited))
        cpu = [r[0] for r in results]
        twin_cpu = [r[0] for r in twins]
        x_cpu = [r[0] for r in x_floors]
        to_twin = [t / x if x > 0 else float("inf") for t, x in zip(cpu, twin_cpu)]
        to_x = [t / x if x > 0 else float("inf") for t, x in zip(cpu, x_cpu)]
        own_cpu = [r[0] for r in own_twins]
        to_own = [t / x if x > 0 else float("inf") for t, x in zip(cpu, own_cpu)]
        extra = (f" {span([r[0] for r in put_floors], '%')} ({span([r[2] for r in put_floors], '/s', 1)}) |"
                 if args.put_floor else "")
        print(f"| {name} | {span(cpu, '%', 3)} | {span([r[2] for r in results], '', 1)} "
              f"| {span([r[1] for r in results], 'MB', 0)} "
              f"| {span(twin_cpu, '%', 3)} ({span([r[2] for r in twins], '/s', 1)}) "
              f"| {span(x_cpu, '%', 3)} ({span([r[2] for r in x_floors], '/s', 1)}) "
              f"| {span(to_twin, '×')} | {span(to_x, '×')} "
              f"| {span(own_cpu, '%', 3)} ({span([r[2] for r in own_twins], '/s', 1)}) "
              f"| {span(to_own, '×')} |{extra}", flush=True)
    print("\ngoals: at most 1.5 × the Qt twin at the same wake rate (the twin at tallyo's rate) with the cat "
          "typing (composited), the timer "
          "running with the cat hidden and the cat asleep; the typing cat uncomposited at most 1.25 × its "
          "composited figure; under 60 MB")


if __name__ == "__main__":
    main()
