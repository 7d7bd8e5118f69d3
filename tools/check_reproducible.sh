#!/usr/bin/env bash
# Builds the release program and its Debian package twice from the last commit, in two
# folders of different names and at different times, with nothing set by the builder, and
# fails unless both give the same bytes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
unset SOURCE_DATE_EPOCH
for folder in first "second, further along"; do
    git clone -q "$root" "$scratch/$folder"
    (cd "$scratch/$folder" && cmake --workflow --preset release >/dev/null &&
        cd build/release && cpack -G DEB >/dev/null)
    sleep 2
done
status=0
for file in spanimport spanimport_*.deb; do
    first=$(cd "$scratch/first/build/release" && sha256sum $file)
    second=$(cd "$scratch/second, further along/build/release" && sha256sum $file)
    if [[ $first == "$second" ]]; then
        echo "same bytes: $first"
    else
        echo "FAIL different bytes: $first / $second"
        status=1
    fi
done
exit "$status"
