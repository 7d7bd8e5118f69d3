#!/usr/bin/env bash
# Runs a command inside a Debian root made by tools/make_root.sh, as root of a mount
# namespace of its own: the root is the namespace's "/" by pivot_root, not a chroot, so that
# what the command starts can make namespaces of its own (reprotest, unshare). The
# namespace has its own /proc and /tmp and the machine's /dev; it ends with the command,
# leaving nothing mounted.
# Usage: tools/in_root.sh ROOT COMMAND...
set -euo pipefail
root=$(realpath "$1")
shift
# PATH is the root's; the rest of the caller's environment, SPANIMPORT_CI among it, reaches the
# command.
exec unshare --mount --pid --fork --kill-child env ROOT="$root" bash -euc '
    mount --make-rprivate /
    mount --bind "$ROOT" "$ROOT"
    mount -t proc proc "$ROOT/proc"
    mount --rbind /dev "$ROOT/dev"
    mount -t sysfs sysfs "$ROOT/sys"
    mount -t tmpfs tmpfs "$ROOT/tmp"
    cp /etc/resolv.conf "$ROOT/etc/resolv.conf" 2>/dev/null || true
    mkdir -p "$ROOT/.old-root"
    cd "$ROOT"
    pivot_root . .old-root
    umount -l /.old-root
    rmdir /.old-root
    cd /
    exec env PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@"
' in_root "$@"
