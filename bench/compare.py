#!/usr/bin/env python3
"""Whole-process figures of spanimport beside /bin/true and two getopt peers.

Prints user-space instructions (valgrind callgrind), median wall time over paired runs
(the two programs alternately, so that a drift of the machine's speed touches both), peak
resident memory, heap allocations, and the cost of a long argument vector. Two builds of
spanimport are measured, each beside a build of the peer bench/getopt_peer.c (the same
three options read by getopt_long_only) made the same way:
- the release build (build/bench/spanimport) beside the peer with its flags and static-pie
  link (build/bench/bench/getopt_peer);
- the Debian package's program, as tools/check_package.sh leaves it in build/package,
  beside the peer built with dpkg-buildflags and linked dynamically, as Debian builds C
  programs (build/bench/bench/getopt_peer_debian).
Every program is started with an empty environment, so that the figures are the code's and
not the caller's; the cost of one environment variable is given beside them. The runs are
started by build/bench/bench/paired_runs. `cmake --workflow --preset bench` builds all
but the package. Run from anywhere: python3 bench/compare.py [--pairs N]

Each figure is printed beside its goal. With --budget it fails when a goal is missed: the
check that CI runs so that no change quietly loses the start-up lead. Its gates are the
instruction counts, which callgrind gives the same on every run, the heap allocations and
peak memory; the paired wall-time ratios, with their quartiles, are reported beside them,
not gated, since a busy machine of two CPUs spreads them widely.
"""

import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

TYPICAL = ["-file", "sample.txt", "-columnStart", "3", "-columnEnd", "7"]
LONG_VECTOR_SIZES = (10_000, 50_000, 100_000)
# The goals, each at most. The package's program is linked as the Debian-built peer is and
# needs nothing more of the system; it costs a little more to start all the same, since the
# dynamic loader binds each C library function that a program calls itself, and the peer
# has getopt_long_only and printf make its system calls for it.
INSTRUCTION_RATIO_GOAL = 0.5
PEER_RATIO_GOAL = 0.92
PACKAGE_PEER_RATIO_GOAL = 1.045
INSTRUCTIONS_PER_ELEMENT_GOAL = 90
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PAIRED_RUNS = os.path.join(ROOT, "build/bench/bench/paired_runs")
PROGRAM = os.path.join(ROOT, "build/bench/spanimport")
PEER = os.path.join(ROOT, "build/bench/bench/getopt_peer")
PACKAGE_PROGRAM = os.path.join(ROOT, "build/package/spanimport")
DEBIAN_PEER = os.path.join(ROOT, "build/bench/bench/getopt_peer_debian")
# The environment of every measured run: none. ONE_VARIABLE measures what a variable adds.
EMPTY_ENVIRONMENT = {}
ONE_VARIABLE = {"SPANIMPORT_BENCH_VARIABLE": "x" * 16}


def long_vector(elements):
    arguments = []
    for i in range(elements // 2):
        arguments += ["-columnStart", str(i)]
    return arguments


def valgrind():
    """Valgrind itself: Debian's `valgrind` is a script that exports variables of its own to
    the program, where `valgrind.bin` beside it passes on the environment it is given."""
    script = shutil.which("valgrind") or sys.exit("valgrind is not installed")
    real = script + ".bin"
    return real if os.path.exists(real) else script


def callgrind(command, environment, stdout=subprocess.DEVNULL):
    with tempfile.TemporaryDirectory() as scratch:
        return subprocess.run(
            [valgrind(), "--tool=callgrind", f"--callgrind-out-file={scratch}/out"] + command,
            stdout=stdout, stderr=subprocess.PIPE, text=True, check=False, env=environment)


def measured_environment():
    """What a program measured by callgrind finds in its environment, one variable a line."""
    return callgrind(["/usr/bin/env"], EMPTY_ENVIRONMENT, subprocess.PIPE).stdout.split()


def allocations(command):
    """How many blocks the program takes from the heap in one run, as memcheck counts them."""
    result = subprocess.run([valgrind(), "--tool=memcheck"] + command, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, text=True, check=False, env=EMPTY_ENVIRONMENT)
    found = re.search(r"total heap usage: ([\d,]+) allocs", result.stderr)
    if not found:
        sys.exit(f"memcheck gave no heap usage for {command[0]}:\n{result.stderr}")
    return int(found.group(1).replace(",", ""))


def instructions(command, environment=None):
    """User-space instructions of one run, counted by callgrind: the same on every run with
    the same environment, which is empty unless given."""
    if not os.path.exists(command[0]):
        sys.exit(f"{command[0]} does not exist: see `python3 bench/compare.py --help`")
    result = callgrind(command, EMPTY_ENVIRONMENT if environment is None else environment)
    found = re.search(r"Collected : (\d+)", result.stderr)
    if not found:
        sys.exit(f"callgrind gave no count for {command[0]}:\n{result.stderr}")
    return int(found.group(1))


def paired(command_a, command_b, pairs):
    """Runs A and B alternately through paired_runs, after a few runs to warm the caches.

    Returns the medians of A's and B's wall times, the median of A/B pair by pair, and
    each one's largest peak resident memory."""
    output = subprocess.run([PAIRED_RUNS, str(pairs + 5), "--"] + command_a + ["--"] + command_b,
                            stdout=subprocess.PIPE, text=True, check=True,
                            env=EMPTY_ENVIRONMENT).stdout
    runs = {"A": [], "B": []}
    for line in output.splitlines():
        label, nanoseconds, kilobytes = line.split()
        runs[label].append((int(nanoseconds) / 1e9, int(kilobytes)))
    a_runs, b_runs = runs["A"][5:], runs["B"][5:]
    ratios = statistics.quantiles((a[0] / b[0] for a, b in zip(a_runs, b_runs)), n=4)
    return {
        "a_wall": statistics.median(r[0] for r in a_runs),
        "b_wall": statistics.median(r[0] for r in b_runs),
        "ratio": ratios[1],
        "ratio_quartiles": (ratios[0], ratios[2]),
        "a_rss": max(r[1] for r in a_runs),
        "b_rss": max(r[1] for r in b_runs),
    }


def median_wall(command, runs):
    output = subprocess.run([PAIRED_RUNS, str(runs + 1), "--"] + command,
                            stdout=subprocess.PIPE, text=True, check=True,
                            env=EMPTY_ENVIRONMENT).stdout
    return statistics.median(int(line.split()[1]) / 1e9 for line in output.splitlines()[1:])


def check_same_reports(options):
    """Exits unless every peer reports what the program reports, for the typical command line
    and for none, so that all do the same work and the peer's defaults are the program's."""
    for arguments in (TYPICAL, []):
        expected = subprocess.run([options.program] + arguments, capture_output=True,
                                  check=True).stdout
        for name in ("peer", "package", "debian_peer"):
            command = [getattr(options, name)] + arguments
            got = subprocess.run(command, capture_output=True, check=True).stdout
            if got != expected:
                sys.exit(f"{' '.join(command)} reports {got!r}, the program {expected!r}")


def measure(options):
    """Every figure, each measured once: the callgrind counts of the typical run of every
    program and of the release program with each long vector and with one environment
    variable, the package's heap allocations, and the paired wall times and peak memory."""
    figures = {name: instructions([getattr(options, name)] + TYPICAL)
               for name in ("program", "baseline", "peer", "package", "debian_peer")}
    figures["long"] = {n: instructions([options.program] + long_vector(n))
                       for n in LONG_VECTOR_SIZES}
    figures["variable"] = (instructions([options.program] + TYPICAL, ONE_VARIABLE)
                           - figures["program"])
    figures["heap"] = {label: allocations([options.package] + arguments)
                       for label, arguments in (("a report", TYPICAL),
                                                ("an error", ["-columnStart", "12a"]),
                                                ("a help request", ["-h"]))}
    typical = {name: [getattr(options, name)] + TYPICAL
               for name in ("program", "baseline", "package", "debian_peer")}
    figures["timing"] = paired(typical["program"], typical["baseline"], options.pairs)
    figures["package_timing"] = paired(typical["package"], typical["debian_peer"], options.pairs)
    figures["long_wall"] = {n: median_wall([options.program] + long_vector(n), 21)
                            for n in LONG_VECTOR_SIZES}
    return figures


def report(options, figures):
    """Prints every figure beside its goal; returns whether every goal is met."""
    largest = LONG_VECTOR_SIZES[-1]
    ratio = figures["program"] / figures["baseline"]
    peer_ratio = figures["program"] / figures["peer"]
    package_ratio = figures["package"] / figures["debian_peer"]
    per_element = (figures["long"][largest] - figures["program"]) / largest
    timing, package_timing = figures["timing"], figures["package_timing"]
    goals = [
        (f"release build: {figures['program']:,} against {figures['baseline']:,} for "
         f"{options.baseline}, ratio {ratio:.3f}", INSTRUCTION_RATIO_GOAL, ratio),
        (f"release build: {figures['program']:,} against {figures['peer']:,} for the static "
         f"getopt peer, ratio {peer_ratio:.3f}", PEER_RATIO_GOAL, peer_ratio),
        (f"package's program: {figures['package']:,} against {figures['debian_peer']:,} for "
         f"the getopt peer as Debian builds it, ratio {package_ratio:.3f}",
         PACKAGE_PEER_RATIO_GOAL, package_ratio),
        (f"per element at {largest:,} elements: {per_element:.1f}",
         INSTRUCTIONS_PER_ELEMENT_GOAL, per_element),
    ]
    seen = measured_environment()
    print(f"machine: {os.uname().machine}, {os.cpu_count()} CPUs, kernel {os.uname().release}")
    print("the environment of each program under callgrind: "
          + (" ".join(seen) if seen else "empty"))
    print("instructions, each program started with an empty environment "
          f"(one variable adds {figures['variable']:,} to spanimport's):")
    met = True
    for text, goal, value in goals:
        print(f"  {text} (goal at most {goal}){'' if value <= goal else ': MISSED'}")
        met = met and value <= goal
    for n in LONG_VECTOR_SIZES:
        print(f"  {n:,} elements: {figures['long'][n]:,}, "
              f"{(figures['long'][n] - figures['program']) / n:.1f} per element over the typical "
              f"run; median wall time {figures['long_wall'][n] * 1e3:.2f} ms")
    heap = figures["heap"]
    print("heap allocations of the package's program (goal none): "
          + ", ".join(f"{count} for {label}" for label, count in heap.items()))
    print(f"peak resident memory: release build {timing['a_rss']} KiB against "
          f"{timing['b_rss']} KiB for {options.baseline} (goal at most that)")
    for label, result, beside in (("release build", timing, options.baseline),
                                  ("package's program", package_timing, "the Debian-built peer")):
        low, high = result["ratio_quartiles"]
        print(f"wall time, {options.pairs} paired runs, reported only: {label} "
              f"{result['a_wall'] * 1e6:.0f} µs against {result['b_wall'] * 1e6:.0f} µs for "
              f"{beside}, ratio {result['ratio']:.2f} (quartiles {low:.2f} to {high:.2f})")
    return met and not any(heap.values()) and timing["a_rss"] <= timing["b_rss"]


def main():
    parser = argparse.ArgumentParser(
        description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", default=PROGRAM)
    parser.add_argument("--baseline", default="/bin/true")
    parser.add_argument("--peer", default=PEER)
    parser.add_argument("--package", default=PACKAGE_PROGRAM)
    parser.add_argument("--debian-peer", default=DEBIAN_PEER)
    parser.add_argument("--pairs", type=int, default=200)
    parser.add_argument("--budget", action="store_true",
                        help="fail when the instruction counts, heap allocations or peak memory "
                             "miss their goals; the wall times are reported, not checked")
    options = parser.parse_args()
    check_same_reports(options)
    met = report(options, measure(options))
    if options.budget:
        if not met:
            sys.exit("the start-up budget is exceeded")
        print("the start-up budget is met")


if __name__ == "__main__":
    main()
