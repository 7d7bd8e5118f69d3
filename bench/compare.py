#!/usr/bin/env python3
"""Whole-process figures of the release build of spanimport beside /bin/true and a peer.

Prints, as a Markdown table: user-space instructions (valgrind callgrind), median wall
time over paired runs (the two programs alternately, so that a drift of the machine's
speed touches both), peak resident memory, and the cost of a long argument vector. The
peer is bench/getopt_peer.c, the same three options read by getopt_long_only, built with
spanimport's flags and link. The runs are started by build/bench/bench/paired_runs, which
bench/run.sh builds with the peer.
Run from anywhere: python3 bench/compare.py [--program PATH] [--pairs N]

With --budget it counts instructions only, which callgrind gives the same on every run,
and fails when a goal is missed: the check that CI runs so that no change quietly loses
the start-up lead.
"""

import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile

TYPICAL = ["-file", "sample.txt", "-columnStart", "3", "-columnEnd", "7"]
LONG_VECTOR_SIZES = (10_000, 50_000, 100_000)
# The goals. The measured figures stay well inside them, so that the string functions that
# another CPU selects (SSE2 rather than AVX2) still meet them.
INSTRUCTION_RATIO_GOAL = 0.5
PEER_RATIO_GOAL = 1.0  # below it, not at it
WALL_RATIO_GOAL = 0.9
INSTRUCTIONS_PER_ELEMENT_GOAL = 100
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PAIRED_RUNS = os.path.join(ROOT, "build/bench/bench/paired_runs")
PEER = os.path.join(ROOT, "build/bench/bench/getopt_peer")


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


def paired(command_a, command_b, pairs):
    """Runs A and B alternately through paired_runs, after a few runs to warm the caches.

    Returns the medians of A's and B's wall times, the median of A/B pair by pair, and
    each one's largest peak resident memory."""
    output = subprocess.run([PAIRED_RUNS, str(pairs + 5), "--"] + command_a + ["--"] + command_b,
                            stdout=subprocess.PIPE, text=True, check=True).stdout
    runs = {"A": [], "B": []}
    for line in output.splitlines():
        label, nanoseconds, kilobytes = line.split()
        runs[label].append((int(nanoseconds) / 1e9, int(kilobytes)))
    a_runs, b_runs = runs["A"][5:], runs["B"][5:]
    return {
        "a_wall": statistics.median(r[0] for r in a_runs),
        "b_wall": statistics.median(r[0] for r in b_runs),
        "ratio": statistics.median(a[0] / b[0] for a, b in zip(a_runs, b_runs)),
        "a_rss": max(r[1] for r in a_runs),
        "b_rss": max(r[1] for r in b_runs),
    }


def median_wall(command, runs):
    output = subprocess.run([PAIRED_RUNS, str(runs + 1), "--"] + command,
                            stdout=subprocess.PIPE, text=True, check=True).stdout
    return statistics.median(int(line.split()[1]) / 1e9 for line in output.splitlines()[1:])


def verdict(holds):
    return "yes" if holds else "**no**"


def instruction_figures(program, baseline, peer, sizes):
    """The callgrind counts of the typical run of the three programs and of the program with
    each long vector, the ratios of the typical counts, and the cost per element of the
    longest."""
    program_ir = instructions([program] + TYPICAL)
    baseline_ir = instructions([baseline] + TYPICAL)
    peer_ir = instructions([peer] + TYPICAL)
    long_ir = {n: instructions([program] + long_vector(n)) for n in sizes}
    largest = sizes[-1]
    return {
        "program": program_ir,
        "baseline": baseline_ir,
        "peer": peer_ir,
        "long": long_ir,
        "ratio": program_ir / baseline_ir,
        "peer_ratio": program_ir / peer_ir,
        "per_element": (long_ir[largest] - program_ir) / largest,
    }


def budget(program, baseline, peer):
    """Fails unless the deterministic instruction counts meet their goals."""
    largest = LONG_VECTOR_SIZES[-1]
    figures = instruction_figures(program, baseline, peer, (largest,))
    print(f"instructions: {figures['program']:,} against {figures['baseline']:,} for {baseline}, "
          f"ratio {figures['ratio']:.3f} (goal at most {INSTRUCTION_RATIO_GOAL})")
    print(f"instructions: {figures['program']:,} against {figures['peer']:,} for the getopt "
          f"peer, ratio {figures['peer_ratio']:.3f} (goal below {PEER_RATIO_GOAL})")
    print(f"instructions per element at {largest:,} elements: {figures['per_element']:.1f} "
          f"(goal at most {INSTRUCTIONS_PER_ELEMENT_GOAL})")
    if (figures["ratio"] > INSTRUCTION_RATIO_GOAL
            or figures["peer_ratio"] >= PEER_RATIO_GOAL
            or figures["per_element"] > INSTRUCTIONS_PER_ELEMENT_GOAL):
        sys.exit("the start-up budget is exceeded")
    print("the start-up budget is met")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", default=os.path.join(ROOT, "build/release/spanimport"))
    parser.add_argument("--baseline", default="/bin/true")
    parser.add_argument("--peer", default=PEER)
    parser.add_argument("--pairs", type=int, default=200)
    parser.add_argument("--budget", action="store_true",
                        help="check the instruction counts against the goals, and nothing else")
    options = parser.parse_args()
    program, baseline, peer = options.program, options.baseline, options.peer
    if options.budget:
        budget(program, baseline, peer)
        return

    figures = instruction_figures(program, baseline, peer, LONG_VECTOR_SIZES)
    program_ir, baseline_ir, long_ir = figures["program"], figures["baseline"], figures["long"]
    ir_ratio, per_element = figures["ratio"], figures["per_element"]
    timing = paired([program] + TYPICAL, [baseline] + TYPICAL, options.pairs)
    long_wall = {n: median_wall([program] + long_vector(n), 21) for n in LONG_VECTOR_SIZES}
    largest = LONG_VECTOR_SIZES[-1]

    print(f"Machine: {os.uname().machine}, {os.cpu_count()} CPUs, kernel {os.uname().release}")
    print(f"Arguments: {' '.join(TYPICAL)}; {options.pairs} paired runs\n")
    print("| figure | spanimport | /bin/true | ratio | goal | met |")
    print("|---|---:|---:|---:|---|---|")
    print(f"| user-space instructions | {program_ir:,} | {baseline_ir:,} | {ir_ratio:.2f} "
          f"| at most {INSTRUCTION_RATIO_GOAL} | {verdict(ir_ratio <= INSTRUCTION_RATIO_GOAL)} |")
    peer_ratio = figures["peer_ratio"]
    print(f"| user-space instructions, beside the getopt peer | {program_ir:,} "
          f"| {figures['peer']:,} (peer) | {peer_ratio:.3f} | below {PEER_RATIO_GOAL} "
          f"| {verdict(peer_ratio < PEER_RATIO_GOAL)} |")
    print(f"| median wall time | {timing['a_wall'] * 1e6:.0f} µs | {timing['b_wall'] * 1e6:.0f} µs "
          f"| {timing['ratio']:.2f} | at most {WALL_RATIO_GOAL} "
          f"| {verdict(timing['ratio'] <= WALL_RATIO_GOAL)} |")
    print(f"| peak resident memory | {timing['a_rss']} KiB | {timing['b_rss']} KiB "
          f"| {timing['a_rss'] / timing['b_rss']:.2f} | at most 1.0 "
          f"| {verdict(timing['a_rss'] <= timing['b_rss'])} |")
    print(f"| instructions per element, {largest:,} elements | {per_element:.1f} | | "
          f"| at most {INSTRUCTIONS_PER_ELEMENT_GOAL} "
          f"| {verdict(per_element <= INSTRUCTIONS_PER_ELEMENT_GOAL)} |")
    print("\n| elements | instructions | per element over the typical run | median wall time "
          "| wall per element |")
    print("|---:|---:|---:|---:|---:|")
    for n in LONG_VECTOR_SIZES:
        print(f"| {n:,} | {long_ir[n]:,} | {(long_ir[n] - program_ir) / n:.1f} "
              f"| {long_wall[n] * 1e3:.2f} ms | {long_wall[n] / n * 1e9:.0f} ns |")


if __name__ == "__main__":
    main()
