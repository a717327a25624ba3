#!/usr/bin/env python3
"""What tallyo costs at rest: CPU and memory with the notch collapsed and the
pointer away.

Runs build/tallyo (Release) under a private Xvfb and session bus with a
private home, in four set-ups: the mascot shown or hidden, with a timer
running on today's task (the cat types) or none. Each set-up settles for
--settle seconds, then its CPU ticks (utime + stime of all its threads, from
/proc/PID/stat) are read over --seconds; the resident memory is read at the
end. The set-ups run one after another, each in its own X server; with
--runs N each is measured N times and the table gives the median and range.

    bench/idle.py [--runs 1] [--seconds 60] [--settle 10] [--program build/tallyo]
"""

import argparse
import os
import shutil
import statistics
import subprocess
import time

import xsession

SETUPS = [
    ("cat typing (timer running, mascot shown)", True, True),
    ("timer running, mascot hidden", False, True),
    ("no timer, mascot shown (cat asleep)", True, False),
    ("no timer, mascot hidden", False, False),
]


def measure(program, show_jorv, running_task, seconds, settle):
    with xsession.xvfb() as display, xsession.session_bus() as bus:
        home = xsession.prepare_home(display, bus, program)
        xsession.write_data(home, show_jorv, running_task)
        runtime = xsession.runtime_dir()
        env = xsession.environment(display, home, runtime, bus, {"TALLYO_STARTUP_MARKS": "1"})
        process = subprocess.Popen([program], env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        try:
            xsession.read_marks(process, "painted")
            xsession.move_pointer_away(display)
            time.sleep(settle)
            start_ticks, start = xsession.cpu_ticks(process.pid), time.monotonic()
            time.sleep(seconds)
            ticks, elapsed = xsession.cpu_ticks(process.pid) - start_ticks, time.monotonic() - start
            rss = xsession.rss_mb(process.pid)
        finally:
            xsession.stop(process)
            shutil.rmtree(runtime, ignore_errors=True)
            shutil.rmtree(home, ignore_errors=True)
    return 100.0 * ticks / xsession.CLK_TCK / elapsed, rss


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

    print(f"Idle, collapsed notch, pointer away; CPU over {args.seconds:.0f} s after {args.settle:.0f} s "
          f"(one tick is {100.0 / xsession.CLK_TCK / args.seconds:.3f} %)\n")
    print("| set-up | CPU (% of a core) | resident memory |")
    print("|---|---|---|")
    for name, show_jorv, running_task in SETUPS:
        results = [measure(program, show_jorv, running_task, args.seconds, args.settle) for _ in range(args.runs)]
        print(f"| {name} | {span([cpu for cpu, _ in results], '%')} | {span([rss for _, rss in results], 'MB', 0)} |",
              flush=True)
    print("\ngoals: under 0.2 % with the cat typing, under 0.1 % with it hidden")


if __name__ == "__main__":
    main()
