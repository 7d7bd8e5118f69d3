#!/usr/bin/env bash
# Runs a command inside a Debian root made by tools/make_root.sh, as root of a mount
# namespace of its own: the root is the namespace's "/" by pivot_root, not a chroot, so that
# what the command starts can make namespaces of its own (reprotest, unshare). The
# namespace has its own /proc, the machine's /dev, and the folder SHARED (default none)
# at /shared; it ends with the command, leaving nothing mounted.
# Usage: tools/in_root.sh ROOT [--shared FOLDER] COMMAND...
set -euo pipefail
root=$(realpath "$1")
shift
shared=
if [[ ${1:-} == --shared ]]; then
    shared=$(realpath "$2")
    shift 2
fi
# PATH and the locale are the root's; the rest of the caller's environment, CI among it,
# reaches the command.
exec unshare --mount --pid --fork --kill-child env ROOT="$root" SHARED="$shared" bash -euc '
    mount --make-rprivate /
    mount --bind "$ROOT" "$ROOT"
    mount -t proc proc "$ROOT/proc"
    mount --rbind /dev "$ROOT/dev"
    mount -t sysfs sysfs "$ROOT/sys"
    mount -t tmpfs tmpfs "$ROOT/tmp"
    if [[ -n $SHARED ]]; then
        mkdir -p "$ROOT/shared"
        mount --bind "$SHARED" "$ROOT/shared"
    fi
    cp /etc/resolv.conf "$ROOT/etc/resolv.conf" 2>/dev/null || true
    mkdir -p "$ROOT/.old-root"
    cd "$ROOT"
    pivot_root . .old-root
    umount -l /.old-root
    rmdir /.old-root
    cd /
    exec env PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@"
' in_root "$@"
