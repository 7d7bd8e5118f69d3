#!/usr/bin/env bash
# Runs the test suite as a build environment would: an unprivileged user whose home does
# not exist and cannot be made, no writable temporary folder outside the build tree, and no
# pseudo-terminals (an empty /dev/pts in a mount namespace of its own). The tests that need
# a pseudo-terminal must skip, and every other test must pass.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
git clone -q "$root" "$scratch/spanimport"
chown -R nobody:nogroup "$scratch"
cd "$scratch/spanimport"
unshare --mount sh -c '
    mount -t tmpfs -o ro none /dev/pts
    exec setpriv --reuid=nobody --regid=nogroup --clear-groups \
        env -i PATH=/usr/bin:/bin HOME=/nonexistent TMPDIR=/nonexistent/tmp \
        cmake --workflow --preset dev' | tee "$scratch/log" | tail -12
grep -q "100% tests passed" "$scratch/log"
