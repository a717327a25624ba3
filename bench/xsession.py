"""What bench/coldstart.py and bench/idle.py share: a private X server, a
private session bus, a private home for tallyo, and its data file."""

import contextlib
import datetime
import json
import os
import shutil
import signal
import subprocess
import tempfile
import time
import uuid

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TALLYO = os.path.join(ROOT, "build", "tallyo")
CLK_TCK = os.sysconf("SC_CLK_TCK")


def require_release_build():
    if not os.access(TALLYO, os.X_OK):
        raise SystemExit(
            "build/tallyo is missing; build it first:\n"
            "  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DTALLYO_TESTS=OFF && ninja -C build")


def build_helper(source, binary, compiler, packages=()):
    """Builds a bench's own helper program when its source is newer."""
    if os.path.exists(binary) and os.path.getmtime(binary) >= os.path.getmtime(source):
        return
    os.makedirs(os.path.dirname(binary), exist_ok=True)
    flags = []
    if packages:
        flags = subprocess.run(["pkg-config", "--cflags", "--libs", *packages], check=True,
                               capture_output=True, text=True).stdout.split()
    subprocess.run([*compiler, "-O2", source, "-o", binary] + flags, check=True)


@contextlib.contextmanager
def xvfb(size="1440x900x24"):
    """A private Xvfb; yields its DISPLAY."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", size, "-nolisten", "tcp", "-noreset"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as pipe:
        number = pipe.readline().strip()
    try:
        yield ":" + number
    finally:
        server.terminate()
        server.wait()


@contextlib.contextmanager
def session_bus():
    """A private session bus when dbus-daemon is installed; yields its address or None."""
    if not shutil.which("dbus-daemon"):
        yield None
        return
    daemon = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1", "--nopidfile"],
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    address = daemon.stdout.readline().strip()
    try:
        yield address
    finally:
        daemon.terminate()
        daemon.wait()


def environment(display, home, runtime, bus, extra=None):
    env = {
        "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
        "DISPLAY": display,
        "HOME": home,
        "XDG_RUNTIME_DIR": runtime,
        "LANG": os.environ.get("LANG", "C.UTF-8"),
    }
    if bus:
        env["DBUS_SESSION_BUS_ADDRESS"] = bus
    env.update(extra or {})
    return env


def runtime_dir():
    # A desktop session's runtime folder is memory-backed (/run/user/UID); on
    # a disk, the single-instance lock's sync alone costs a millisecond.
    shm = "/dev/shm" if os.path.isdir("/dev/shm") and os.access("/dev/shm", os.W_OK) else None
    path = tempfile.mkdtemp(prefix="tallyo-run-", dir=shm)
    os.chmod(path, 0o700)
    return path


def data_file(home):
    return os.path.join(home, ".local", "share", "Jorv", "jorv.json")


def read_marks(process, last, timeout=20):
    """The start-up marks a program prints, until `last` (CLOCK_MONOTONIC ns)."""
    marks = {}
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        line = process.stdout.readline()
        if not line:
            break
        parts = line.split()
        if len(parts) == 3 and parts[0] == "tallyo-mark":
            marks[parts[1]] = int(parts[2])
            if parts[1] == last:
                break
    return marks


def stop(process, how=signal.SIGKILL):
    if process.poll() is None:
        process.send_signal(how)
        try:
            process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def prepare_home(display, bus, program=TALLYO):
    """A home in which tallyo has started once and written its data file."""
    home = tempfile.mkdtemp(prefix="tallyo-home-")
    runtime = runtime_dir()
    process = subprocess.Popen([program], env=environment(display, home, runtime, bus, {"TALLYO_STARTUP_MARKS": "1"}),
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    marks = read_marks(process, "painted")
    time.sleep(1.5)
    stop(process, signal.SIGTERM)
    shutil.rmtree(runtime, ignore_errors=True)
    if "painted" not in marks or not os.path.exists(data_file(home)):
        raise SystemExit("tallyo did not start in the private session")
    # Later starts are not a first run: no onboarding window.
    path = data_file(home)
    with open(path) as f:
        document = json.load(f)
    document["settings"]["onboarded"] = True
    with open(path, "w") as f:
        json.dump(document, f, indent=2, sort_keys=True)
    return home


def utc_text(moment):
    return moment.astimezone(datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ")


def write_data(home, show_jorv, running_task):
    """Sets the mascot on or off and gives the data file one task for today;
    with `running_task` its timer starts with the program (an open entry in
    the file would be closed at start-up as left over from a crash)."""
    path = data_file(home)
    with open(path) as f:
        document = json.load(f)
    task_id = str(uuid.uuid4()).upper()
    document["settings"]["showJorv"] = show_jorv
    document["settings"]["resumeLastTask"] = running_task
    if running_task:
        document["settings"]["lastTaskID"] = task_id
    else:
        document["settings"].pop("lastTaskID", None)
    now = datetime.datetime.now().astimezone()
    midnight = now.replace(hour=0, minute=0, second=0, microsecond=0)
    entries = []
    document["tasks"] = [{
        "id": task_id,
        "title": "Write the quarterly report",
        "details": "",
        "comments": [],
        "priority": 0,
        "day": utc_text(midnight),
        "createdAt": utc_text(now - datetime.timedelta(hours=1)),
        "entries": entries,
    }]
    with open(path, "w") as f:
        json.dump(document, f, indent=2, sort_keys=True)


def write_history(home, years, seed=20260302):
    """Adds `years` of finished history before today's task, made as
    tests/model/LongHistory.h makes it: 2,000 tasks a year with ten time
    entries each, the last two weeks partly open (five years: 10,000 tasks,
    100,000 entries, about 25 MB)."""
    import random
    path = data_file(home)
    with open(path) as f:
        document = json.load(f)
    rng = random.Random(seed)
    categories = [c["id"] for c in document["categories"]]
    now = datetime.datetime.now().astimezone()
    last = now.date()
    first = last.replace(year=last.year - years)
    days = (last - first).days
    count = years * 2000
    titles = ["Task number {} of the long history", "Review «draft» {} — with \"quotes\"",
              "Écrire le rapport n°{} ☕", "会議の準備 {} 😀"]
    history = []
    for i in range(count):
        date = first + datetime.timedelta(days=i * days // count)
        day = datetime.datetime.combine(date, datetime.time(), now.tzinfo)
        created = day + datetime.timedelta(seconds=8 * 3600 + rng.randrange(3600))
        at = day + datetime.timedelta(hours=9)
        entries = []
        for _ in range(10):
            minutes = 5 + rng.randrange(40)
            end = at + datetime.timedelta(seconds=minutes * 60 + rng.randrange(60))
            entries.append({"id": str(uuid.UUID(int=rng.getrandbits(128), version=4)).upper(),
                            "start": utc_text(at), "end": utc_text(end)})
            at += datetime.timedelta(minutes=minutes + 3)
        task = {
            "id": str(uuid.UUID(int=rng.getrandbits(128), version=4)).upper(),
            "title": titles[i % 4].format(i),
            "details": f"Notes on {i}:\n\t- first\n\t- second \\ third" if i % 7 == 0 else "",
            "comments": [],
            "priority": rng.randrange(4),
            "day": utc_text(day),
            "createdAt": utc_text(created),
            "entries": entries,
        }
        if categories and rng.randrange(6) != 0:
            task["categoryID"] = categories[rng.randrange(len(categories))]
        if i % 11 == 0:
            task["comments"].append({"id": str(uuid.UUID(int=rng.getrandbits(128), version=4)).upper(),
                                     "text": "Looked at it", "date": utc_text(day + datetime.timedelta(hours=10))})
        if i % 13 == 0:
            task["dueDate"] = utc_text(day + datetime.timedelta(days=2, hours=17))
            task["dueHasTime"] = i % 2 == 0
        if i % 5 == 0:
            task["estimate"] = 1800.0 if i % 10 == 0 else 1234.5 + (i % 100) / 8
        if (last - date).days > 14 or i % 3 != 0:
            task["completedAt"] = utc_text(at)
        history.append(task)
    document["tasks"] = history + document["tasks"]
    with open(path, "w") as f:
        json.dump(document, f, indent=2, sort_keys=True, ensure_ascii=False)
    return os.path.getsize(path)


def cpu_ticks(pid):
    """utime + stime of the whole process, its ended threads included."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def cpu_ns(pid):
    """Time on a CPU of the process's threads now running (schedstat), in ns:
    finer than the 10-ms ticks of cpu_ticks, which at rest count a handful."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                total += int(f.read().split()[0])
        except (OSError, ValueError, IndexError):
            pass  # the thread ended meanwhile
    return total


def wakes(pid):
    """How often the process's threads now running were put on a CPU
    (schedstat's third field): each wake-up from a wait counts once."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                total += int(f.read().split()[2])
        except (OSError, ValueError, IndexError):
            pass
    return total


def rss_mb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return 0.0


def move_pointer_away(display):
    """The pointer to the bottom right corner, away from the notch and the cat."""
    if shutil.which("xdotool"):
        subprocess.run(["xdotool", "mousemove", "1430", "890"], env={"DISPLAY": display},
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
