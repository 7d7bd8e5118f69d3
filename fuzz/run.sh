#!/usr/bin/env bash
# Runs every fuzz target of the fuzz build (cmake --workflow --preset fuzz, which builds
# them and replays their corpus) for SECONDS each (default 20) from the committed corpus,
# keeping new inputs in a scratch folder. A crash is printed and saved under fuzz/found/
# for committing into the target's corpus as a regression input; the script then fails.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
[[ -f build/fuzz/CTestTestfile.cmake ]] ||
    { echo "no fuzz build: run cmake --workflow --preset fuzz first"; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0
# The grammar's tokens, and the name of each option that the program declares.
listing=$(build/fuzz/spanimport -h 2>&1 >/dev/null) || (($? == 2)) || listing=
names=$(sed -n 's/^  -\([^ ]*\) .*/"\1"/p' <<<"$listing")
[[ -n $names ]] || { echo "build/fuzz/spanimport -h lists no options: $listing"; exit 1; }
cat fuzz/dictionary.txt - <<<"$names" >"$scratch/dictionary.txt"
# The targets are the ones fuzz/CMakeLists.txt declares, each with its replay test.
mapfile -t targets < <(ctest --test-dir build/fuzz -N | sed -n 's/^ *Test *#[0-9]*: \(.*\)_replay$/\1/p')
((${#targets[@]} > 0)) || { echo "no fuzz targets found in build/fuzz"; exit 1; }
for target in "${targets[@]}"; do
    mkdir -p "$scratch/$target" fuzz/found
    echo "== fuzzing $target for ${seconds}s"
    if ! "build/fuzz/fuzz/$target" -max_total_time="$seconds" -dict="$scratch/dictionary.txt" \
        -artifact_prefix="fuzz/found/$target-" -print_final_stats=1 \
        "$scratch/$target" "fuzz/corpus/$target" >"$scratch/$target.log" 2>&1; then
        failed=1
        tail -n 60 "$scratch/$target.log"
        for artifact in fuzz/found/"$target"-*; do
            [[ -e $artifact ]] || continue
            echo "-- reproducer $artifact (replay: build/fuzz/fuzz/$target $artifact):"
            od -A d -c "$artifact" | head -n 40
        done
    else
        grep -E '^(Done|stat::number_of_executed_units)' "$scratch/$target.log" || true
    fi
done
exit "$failed"
