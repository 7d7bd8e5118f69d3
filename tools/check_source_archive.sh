#!/usr/bin/env bash
# Makes the source archive of the last commit from two clones and checks that they are the
# same bytes, that it holds exactly the files that git tracks and is small.
# tools/check_package.sh builds and tests the package from it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for clone in first second; do
    git clone -q "$root" "$scratch/$clone"
    mkdir "$scratch/$clone-archive"
    (umask 077 && "$scratch/$clone/tools/source_archive.sh" "$scratch/$clone-archive" >/dev/null)
done
archive=$(ls "$scratch"/first-archive/spanimport-*.tar.gz)
name=$(basename "$archive")
cmp "$archive" "$scratch/second-archive/$name" ||
    { echo "FAIL two clones give different archives"; exit 1; }
size=$(stat -c %s "$archive")
echo "$name: $size bytes, the same from two clones"
((size < 2 * 1024 * 1024)) || { echo "FAIL the archive is 2 MB or more"; exit 1; }

top=${name%.tar.gz}
if ! diff <(tar -tzf "$archive" | grep -v '/$' | sed "s:^$top/::" | sort) \
    <(git -C "$root" ls-files | sort); then
    echo "FAIL the archive's files (<) are not the tracked files (>)"
    exit 1
fi
echo "the archive holds exactly the tracked files"

