#!/usr/bin/env python3
"""Whole-process figures of the release build of spanimport beside /bin/true.

Prints, as a Markdown table: user-space instructions (valgrind callgrind), median wall
time over paired runs (the two programs alternately, so that a drift of the machine's
speed touches both), peak resident memory, and the cost of a long argument vector.
Run from anywhere: python3 bench/compare.py [--program PATH] [--pairs N]
"""

import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

TYPICAL = ["-file", "sample.txt", "-columnStart", "3", "-columnEnd", "7"]
LONG_VECTOR_SIZES = (10_000, 50_000, 100_000)
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def long_vector(elements):
    arguments = []
    for i in range(elements // 2):
        arguments += ["-columnStart", str(i)]
    return arguments


def instructions(command):
    """User-space instructions of one run, counted by callgrind: the same on every run."""
    with tempfile.TemporaryDirectory() as scratch:
        result = subprocess.run(
            ["valgrind", "--tool=callgrind", f"--callgrind-out-file={scratch}/out"] + command,
            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, check=False)
    found = re.search(r"Collected : (\d+)", result.stderr)
    if not found:
        sys.exit(f"callgrind gave no count for {command[0]}:\n{result.stderr}")
    return int(found.group(1))


def run_once(command, devnull):
    """Wall seconds and peak resident KiB of one run, output to /dev/null."""
    start = time.perf_counter()
    pid = os.posix_spawn(command[0], command, os.environ,
                         file_actions=[(os.POSIX_SPAWN_DUP2, devnull, 1),
                                       (os.POSIX_SPAWN_DUP2, devnull, 2)])
    _, _, usage = os.wait4(pid, 0)
    return time.perf_counter() - start, usage.ru_maxrss


def paired(command_a, command_b, pairs):
    """Runs A and B alternately; returns the medians of A, of B, and of A/B pair by pair."""
    with open(os.devnull, "wb") as null:
        devnull = null.fileno()
        for _ in range(5):  # warm the page cache and the branch predictors
            run_once(command_a, devnull)
            run_once(command_b, devnull)
        a_runs, b_runs = [], []
        for _ in range(pairs):
            a_runs.append(run_once(command_a, devnull))
            b_runs.append(run_once(command_b, devnull))
    ratios = [a[0] / b[0] for a, b in zip(a_runs, b_runs)]
    return {
        "a_wall": statistics.median(r[0] for r in a_runs),
        "b_wall": statistics.median(r[0] for r in b_runs),
        "ratio": statistics.median(ratios),
        "a_rss": max(r[1] for r in a_runs),
        "b_rss": max(r[1] for r in b_runs),
    }


def median_wall(command, runs):
    with open(os.devnull, "wb") as null:
        run_once(command, null.fileno())
        return statistics.median(run_once(command, null.fileno())[0] for _ in range(runs))


def verdict(holds):
    return "yes" if holds else "**no**"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", default=os.path.join(ROOT, "build/release/spanimport"))
    parser.add_argument("--baseline", default="/bin/true")
    parser.add_argument("--pairs", type=int, default=200)
    options = parser.parse_args()
    program, baseline = options.program, options.baseline

    program_ir = instructions([program] + TYPICAL)
    baseline_ir = instructions([baseline] + TYPICAL)
    timing = paired([program] + TYPICAL, [baseline] + TYPICAL, options.pairs)
    long_ir = {n: instructions([program] + long_vector(n)) for n in LONG_VECTOR_SIZES}
    long_wall = {n: median_wall([program] + long_vector(n), 21) for n in LONG_VECTOR_SIZES}
    largest = LONG_VECTOR_SIZES[-1]
    per_element = (long_ir[largest] - program_ir) / largest

    print(f"Machine: {os.uname().machine}, {os.cpu_count()} CPUs, kernel {os.uname().release}")
    print(f"Arguments: {' '.join(TYPICAL)}; {options.pairs} paired runs\n")
    print("| figure | spanimport | /bin/true | ratio | goal | met |")
    print("|---|---:|---:|---:|---|---|")
    ir_ratio = program_ir / baseline_ir
    print(f"| user-space instructions | {program_ir:,} | {baseline_ir:,} | {ir_ratio:.2f} "
          f"| at most 0.5 | {verdict(ir_ratio <= 0.5)} |")
    print(f"| median wall time | {timing['a_wall'] * 1e6:.0f} µs | {timing['b_wall'] * 1e6:.0f} µs "
          f"| {timing['ratio']:.2f} | at most 0.9 | {verdict(timing['ratio'] <= 0.9)} |")
    print(f"| peak resident memory | {timing['a_rss']} KiB | {timing['b_rss']} KiB "
          f"| {timing['a_rss'] / timing['b_rss']:.2f} | at most 1.0 "
          f"| {verdict(timing['a_rss'] <= timing['b_rss'])} |")
    print(f"| instructions per element, {largest:,} elements | {per_element:.1f} | | "
          f"| at most 100 | {verdict(per_element <= 100)} |")
    print("\n| elements | instructions | per element over the typical run | median wall time "
          "| wall per element |")
    print("|---:|---:|---:|---:|---:|")
    for n in LONG_VECTOR_SIZES:
        print(f"| {n:,} | {long_ir[n]:,} | {(long_ir[n] - program_ir) / n:.1f} "
              f"| {long_wall[n] * 1e3:.2f} ms | {long_wall[n] / n * 1e9:.0f} ns |")


if __name__ == "__main__":
    main()
