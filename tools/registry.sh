#!/usr/bin/env bash
# Prints the package registry that this machine's apt sources name for its own release, from
# which the checks make Debian roots and fetch packages of other architectures.
# Usage: tools/registry.sh
set -euo pipefail
codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
uri=$(apt-get indextargets --format '$(RELEASE) $(REPO_URI)' 'Identifier: Packages' |
    awk -v codename="$codename" '$1 == codename { print $2; exit }')
[[ -n $uri ]] || { echo "no package registry for $codename in the apt sources" >&2; exit 1; }
echo "$uri"
