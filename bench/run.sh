#!/usr/bin/env bash
# Builds the release program and the benchmarks, then prints the in-process benchmarks and
# the whole-process comparison with /bin/true and the getopt peer.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --workflow --preset bench >/dev/null
build/bench/bench/parse_benchmark
python3 bench/compare.py "$@"
