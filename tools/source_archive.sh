#!/usr/bin/env bash
# Writes the source archive of a commit (default HEAD), spanimport-VERSION.tar.gz, into
# FOLDER (default the current one) and prints its path. It is `git archive` of the commit:
# the tracked files only, with modes and times from git and git's own gzip, so the same
# commit gives the same bytes from any clone, whatever the umask or the user's git settings.
# Usage: tools/source_archive.sh [FOLDER [COMMIT]]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
folder=$(realpath "${1:-.}")
commit=${2:-HEAD}
version=$(git -C "$root" show "$commit:debian/changelog" |
    sed -n '1s/^spanimport (\([0-9][0-9.]*\)) .*/\1/p')
[[ -n $version ]] || { echo "no version in the commit's debian/changelog" >&2; exit 1; }
archive=$folder/spanimport-$version.tar.gz
git -C "$root" -c tar.umask=022 -c tar.tar.gz.command="gzip -cn" archive --format=tar.gz \
    --prefix="spanimport-$version/" -o "$archive" "$commit"
echo "$archive"
