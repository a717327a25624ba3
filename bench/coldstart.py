#!/usr/bin/env python3
"""Cold start to the notch on screen, against a bare Qt window of the same kind.

Starts build/tallyo (Release) and bench/coldstart/BareWindow.cpp (built here
on first use) in turn under a private Xvfb and session bus, several times
each, and times each from the exec to its first window painted and flushed.
Both print their steps' moments with TALLYO_STARTUP_MARKS set (tallyo: main,
application, services, started, painted). tallyo starts each time from the
same home, with its data file and settings already written.

    bench/coldstart.py [--runs 10] [--program build/tallyo]
    bench/coldstart.py --history 5 [--runs 10]

With --history, tallyo alone starts in turn from two homes with one task
running today: one with nothing else, one with that many years of history
before it, and the table gives the difference.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import time

import xsession

BARE_SOURCE = os.path.join(xsession.ROOT, "bench", "coldstart", "BareWindow.cpp")
BARE = os.path.join(xsession.ROOT, "build", "bench-coldstart", "BareWindow")


def build_bare():
    xsession.build_helper(BARE_SOURCE, BARE, ["c++", "-std=c++17", "-fPIC"], ["Qt6Widgets"])


def run_once(program, display, home, bus, arguments=()):
    runtime = xsession.runtime_dir()
    env = xsession.environment(display, home, runtime, bus, {"TALLYO_STARTUP_MARKS": "1"})
    spawned = time.monotonic_ns()
    process = subprocess.Popen([program, *arguments], env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    marks = xsession.read_marks(process, "painted")
    xsession.stop(process)
    shutil.rmtree(runtime, ignore_errors=True)
    if "painted" not in marks:
        raise SystemExit(f"{program} painted nothing")
    return {step: (moment - spawned) / 1e6 for step, moment in marks.items()}


def span(values):
    return f"{statistics.median(values):6.1f} ({min(values):.1f}–{max(values):.1f})"


STEPS = ["main", "application", "services", "started", "painted"]


def steps(runs, names):
    rows = []
    previous = "exec"
    for name in names:
        values = [r[name] - (r[previous] if previous != "exec" else 0) for r in runs]
        rows.append((f"{previous} → {name}", values))
        previous = name
    return rows


def history_delta(program, runs, years):
    """Start-up with a long history against one without, interleaved."""
    with xsession.xvfb() as display, xsession.session_bus() as bus:
        empty = xsession.prepare_home(display, bus, program)
        xsession.write_data(empty, show_jorv=True, running_task=True)
        long = empty + "-history"
        shutil.copytree(empty, long, symlinks=True)
        size = xsession.write_history(long, years)
        plain, loaded = [], []
        run_once(program, display, empty, bus)
        run_once(program, display, long, bus)
        for _ in range(runs):
            plain.append(run_once(program, display, empty, bus))
            loaded.append(run_once(program, display, long, bus))
        shutil.rmtree(empty, ignore_errors=True)
        shutil.rmtree(long, ignore_errors=True)
    print(f"Cold start with one task running, {runs} runs each, ms after exec: median (min–max)\n")
    print(f"| step | no history | {years} years ({size / 1e6:.1f} MB) |")
    print("|---|---|---|")
    for (name, a), (_, b) in zip(steps(plain, STEPS), steps(loaded, STEPS)):
        print(f"| {name} | {span(a)} | {span(b)} |")
    total_a = [r["painted"] for r in plain]
    total_b = [r["painted"] for r in loaded]
    print(f"| exec → painted | {span(total_a)} | {span(total_b)} |")
    deltas = [b - a for a, b in zip(total_a, total_b)]
    print(f"\n{years} years over none: {statistics.median(total_b) - statistics.median(total_a):.1f} ms "
          f"at the median (per pair {min(deltas):.1f} to {max(deltas):.1f}); goal at most 150")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--program", default=xsession.TALLYO)
    parser.add_argument("--history", type=int, metavar="YEARS", help="compare a start with that many years of history")
    args = parser.parse_args()
    xsession.require_release_build()
    program = os.path.abspath(args.program)
    if args.history:
        history_delta(program, args.runs, args.history)
        return
    build_bare()

    with xsession.xvfb() as display, xsession.session_bus() as bus:
        home = xsession.prepare_home(display, bus, program)
        bare_home = xsession.runtime_dir()
        tallyo, bare, panel = [], [], []
        # One of each first, unmeasured: the disk cache is then warm for all.
        run_once(program, display, home, bus)
        run_once(BARE, display, bare_home, bus)
        for _ in range(args.runs):
            bare.append(run_once(BARE, display, bare_home, bus))
            tallyo.append(run_once(program, display, home, bus))
            panel.append(run_once(BARE, display, bare_home, bus, ["--panel"]))
        shutil.rmtree(home, ignore_errors=True)
        shutil.rmtree(bare_home, ignore_errors=True)

    print(f"Cold start, {args.runs} runs each, ms after exec: median (min–max)\n")
    print("| step | tallyo | bare Qt window |")
    print("|---|---|---|")
    tallyo_steps = dict(steps(tallyo, STEPS))
    bare_steps = dict(steps(bare, ["main", "application", "painted"]))
    for name, values in tallyo_steps.items():
        other = bare_steps.get(name)
        print(f"| {name} | {span(values)} | {span(other) if other else ''} |")
    for name, values in bare_steps.items():
        if name not in tallyo_steps:
            print(f"| {name} | | {span(values)} |")
    total_t = [r["painted"] for r in tallyo]
    total_b = [r["painted"] for r in bare]
    print(f"| exec → painted | {span(total_t)} | {span(total_b)} |")
    ratios = [t / b for t, b in zip(total_t, total_b)]
    print(f"\nratio tallyo / bare: {statistics.median(total_t) / statistics.median(total_b):.2f} "
          f"(per pair of runs {min(ratios):.2f}–{max(ratios):.2f})")
    # The notch panel keeps a fixed 1440 x 900 size; a bare window of that
    # size shows what the size alone costs.
    total_p = [r["painted"] for r in panel]
    panel_ratios = [t / p for t, p in zip(total_t, total_p)]
    print(f"bare window of the panel's size (1440 × 900): exec → painted {span(total_p)}; "
          f"ratio tallyo / it: {statistics.median(total_t) / statistics.median(total_p):.2f} "
          f"(per run {min(panel_ratios):.2f}–{max(panel_ratios):.2f}); goal at most 1.2")


if __name__ == "__main__":
    main()
