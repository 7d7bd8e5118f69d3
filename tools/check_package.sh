#!/usr/bin/env bash
# Builds the Debian package of the static and of the dynamic release build and has lintian
# check both; the dynamic program must also pass Debian's hardening-check.
set -euo pipefail
cd "$(dirname "$0")/.."
for preset in release release-dynamic; do
    cmake --workflow --preset "$preset" >/dev/null
    rm -f build/"$preset"/spanimport_*.deb
    (cd "build/$preset" && cpack -G DEB >/dev/null)
    package=$(ls build/"$preset"/spanimport_*.deb)
    echo "== lintian --pedantic $package ($preset)"
    lintian --pedantic --fail-on error,warning "$package"
done
echo "== hardening-check of the dynamically linked program"
# Fortification finds nothing to fortify in this program; the control-flow mark is kept by
# the linker only when every object has it, and Debian's runtimes are built without it.
# Both flags are set all the same.
hardening-check --nofortify --nocfprotection build/release-dynamic/spanimport
