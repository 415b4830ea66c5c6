#!/usr/bin/env python3
"""A CPU and memory pattern for the benchmarks: recorded from this machine, or played back
into a /proc tree that Corvalo reads through CORVALO_PROC_ROOT, or onto the real machine as a
busy load for programs that read /proc itself.

  proc-replay.py record PATTERN [SECONDS]   one line every 500 ms of the machine's own figures
  proc-replay.py tree PATTERN ROOT          writes ROOT/stat, ROOT/meminfo every 500 ms
  proc-replay.py stress PATTERN [WORKERS]   busy workers that follow the pattern's CPU figure

A pattern line is "busy‰ MemFree MemAvailable SwapFree" (kB); the first line
"# MemTotal SwapTotal CPUs" gives the machine. The tree's files are replaced by rename, as
an editor or a rotating writer would, and the pattern repeats once played out.
"""
import collections
import multiprocessing
import os
import signal
import sys
import time

STEP = 0.5


def meminfo():
    fields = {}
    with open("/proc/meminfo") as f:
        for line in f:
            name, rest = line.split(":", 1)
            fields[name] = int(rest.split()[0])
    return fields


def cpu_times():
    with open("/proc/stat") as f:
        values = [int(v) for v in f.readline().split()[1:]]
    idle = values[3] + values[4]
    return sum(values) - idle, idle


def record(path, seconds):
    info = meminfo()
    with open(path, "w") as out:
        out.write(f"# {info['MemTotal']} {info.get('SwapTotal', 0)} {os.cpu_count()}\n")
        busy0, idle0 = cpu_times()
        for _ in range(int(seconds / STEP)):
            time.sleep(STEP)
            busy1, idle1 = cpu_times()
            total = (busy1 - busy0) + (idle1 - idle0)
            permille = 1000 * (busy1 - busy0) // total if total else 0
            busy0, idle0 = busy1, idle1
            info = meminfo()
            out.write(f"{permille} {info['MemFree']} {info['MemAvailable']} "
                      f"{info.get('SwapFree', 0)}\n")


def load(path):
    with open(path) as f:
        total, swap, cpus = (int(v) for v in f.readline().lstrip("# ").split())
        steps = [tuple(int(v) for v in line.split()) for line in f if line.strip()]
    return total, swap, cpus, steps


# The files replaced lately, held open: whoever drops the last hold on a file renamed over
# frees it, and a reader that reopens the file at its next read would else pay for freeing
# what this writer threw away, which no reader of the real /proc ever does. Four generations
# cover a reader that reads once in 2 s.
KEPT_GENERATIONS = 4
kept = {}


def replace(path, text):
    with open(path + ".new", "w") as f:
        f.write(text)
    held = kept.setdefault(path, collections.deque())
    try:
        held.append(open(path))
    except OSError:
        pass
    while len(held) > KEPT_GENERATIONS:
        held.popleft().close()
    os.rename(path + ".new", path)


def tree(path, root):
    total, swap, cpus, steps = load(path)
    cpus = os.cpu_count() or cpus
    os.makedirs(root + "/self", exist_ok=True)
    with open("/proc/cpuinfo") as src, open(root + "/cpuinfo", "w") as dst:
        dst.write(src.read())
    with open("/proc/self/statm") as src, open(root + "/self/statm", "w") as dst:
        dst.write(src.read())
    jiffies = int(100 * STEP) * cpus  # USER_HZ 100
    busy = [0] * cpus
    idle = [0] * cpus
    start = time.monotonic()
    step = 0
    while True:
        permille, free, available, swap_free = steps[step % len(steps)]
        # The busy time falls unevenly on the processors, as a few busy threads would.
        for i in range(cpus):
            share = min(1000, permille * cpus * (2 if i % 2 else 1) * 2 // (3 * cpus))
            b = jiffies // cpus * share // 1000
            busy[i] += b
            idle[i] += jiffies // cpus - b
        line = lambda name, b, i: f"{name} {b} 0 0 {i} 0 0 0 0 0 0\n"
        text = line("cpu ", sum(busy), sum(idle))
        text += "".join(line(f"cpu{i}", busy[i], idle[i]) for i in range(cpus))
        text += "intr 0\nctxt 0\nbtime 0\nprocesses 1\nprocs_running 1\nprocs_blocked 0\n"
        replace(root + "/stat", text)
        replace(root + "/meminfo",
                f"MemTotal: {total} kB\nMemFree: {free} kB\nMemAvailable: {available} kB\n"
                f"Buffers: 0 kB\nCached: 0 kB\nSwapTotal: {swap} kB\nSwapFree: {swap_free} kB\n")
        step += 1
        time.sleep(max(0.0, start + step * STEP - time.monotonic()))


def worker(path, index, workers):
    _, _, _, steps = load(path)
    start = time.monotonic()
    step = 0
    while True:
        busy = steps[step % len(steps)][0] * workers / 1000 - index  # this worker's share
        until = start + step * STEP + STEP * max(0.0, min(1.0, busy))
        while time.monotonic() < until:
            pass
        step += 1
        time.sleep(max(0.0, start + step * STEP - time.monotonic()))


def stress(path, workers):
    # The workers are daemons: an exit on SIGTERM takes them along.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    procs = [multiprocessing.Process(target=worker, args=(path, i, workers), daemon=True)
             for i in range(workers)]
    for p in procs:
        p.start()
    for p in procs:
        p.join()


if __name__ == "__main__":
    mode, pattern = sys.argv[1], sys.argv[2]
    if mode == "record":
        record(pattern, float(sys.argv[3]) if len(sys.argv) > 3 else 150)
    elif mode == "tree":
        tree(pattern, sys.argv[3])
    elif mode == "stress":
        stress(pattern, int(sys.argv[3]) if len(sys.argv) > 3 else 4)
    else:
        sys.exit(__doc__)
