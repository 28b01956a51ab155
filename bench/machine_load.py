#!/usr/bin/env python3
"""What else the machine is doing, for the figures scripts: a figure taken while
other programs take the processors says little, so the scripts note the load
before and after, and run both sides of a comparison on the same idle processors.

  machine_load.py report        the load average, each processor's busy share and
                                the busiest processes over one second
  machine_load.py quiet [MOST]  the processors (of those this process may use)
                                that were idle over one second, at most MOST,
                                as a list for taskset -c; the least busy one when
                                none was idle
"""
import os
import sys
import time

SAMPLE_SECONDS = 1.0
IDLE_BELOW = 0.10  # a processor busy less than this share of the sample counts as idle


def processor_times():
    times = {}
    with open("/proc/stat") as stat:
        for line in stat:
            fields = line.split()
            if fields[0].startswith("cpu") and fields[0] != "cpu":
                values = [int(v) for v in fields[1:]]
                idle = values[3] + values[4]  # idle and waiting for input or output
                times[int(fields[0][3:])] = (sum(values), idle)
    return times


def process_times():
    times = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                text = stat.read()
        except OSError:
            continue
        name = text[text.index("(") + 1 : text.rindex(")")]
        rest = text[text.rindex(")") + 2 :].split()
        times[int(entry)] = (name, int(rest[11]) + int(rest[12]))  # user and system time
    return times


def sample():
    cpus_before, procs_before = processor_times(), process_times()
    time.sleep(SAMPLE_SECONDS)
    cpus_after, procs_after = processor_times(), process_times()
    busy = {}
    for cpu, (total, idle) in cpus_after.items():
        total_before, idle_before = cpus_before.get(cpu, (total, idle))
        elapsed = total - total_before
        busy[cpu] = 1.0 - (idle - idle_before) / elapsed if elapsed > 0 else 0.0
    ticks = os.sysconf("SC_CLK_TCK") * SAMPLE_SECONDS
    processes = []
    for pid, (name, used) in procs_after.items():
        if pid == os.getpid() or pid not in procs_before:
            continue
        share = (used - procs_before[pid][1]) / ticks
        if share > 0.01:
            processes.append((share, name, pid))
    processes.sort(reverse=True)
    return busy, processes


def report():
    busy, processes = sample()
    with open("/proc/loadavg") as loadavg:
        load = " ".join(loadavg.read().split()[:3])
    cpus = " ".join(f"{cpu}:{share * 100:.0f}%" for cpu, share in sorted(busy.items()))
    others = ", ".join(f"{name} {share * 100:.0f}%" for share, name, _ in processes[:6]) or "none"
    print(f"load average {load}; processors busy {cpus}; busiest processes: {others}")


def quiet(most):
    busy, _ = sample()
    allowed = sorted(os.sched_getaffinity(0))
    idle = [cpu for cpu in allowed if busy.get(cpu, 1.0) < IDLE_BELOW]
    idle.sort(key=lambda cpu: busy[cpu])
    chosen = idle[:most] if idle else [min(allowed, key=lambda cpu: busy.get(cpu, 1.0))]
    print(",".join(str(cpu) for cpu in sorted(chosen)))


if __name__ == "__main__":
    if len(sys.argv) >= 2 and sys.argv[1] == "report":
        report()
    elif len(sys.argv) >= 2 and sys.argv[1] == "quiet":
        quiet(int(sys.argv[2]) if len(sys.argv) > 2 else os.cpu_count())
    else:
        sys.exit(__doc__)
