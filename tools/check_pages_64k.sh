#!/usr/bin/env bash
# Runs the package's tests on a kernel whose pages are 64 KiB, where a pipe holds 1 MiB and
# an argument may be 2 MiB: Debian's own ppc64el kernel, booted under full-system qemu
# (pseries, POWER9, no KVM). The tests are built as debian/rules builds them, with
# dpkg-buildflags' flags and the program linked dynamically, for ppc64el; the machine boots
# from an initramfs of Debian's ppc64el packages of this release (the C and C++ libraries,
# bash, coreutils, strace, binutils and ctest) with the build tree at its own path, runs
# the tests that dh_auto_test runs, prints their outcome and powers off; its whole console
# is kept in build/pages-64k-machine/console.log. Needs the packages that
# `tools/packages.sh pages-64k` lists, and mmdebstrap. CI runs it on Debian 12: the package
# registry that it reaches lacks some of Debian 13's ppc64el packages.
# Usage: tools/check_pages_64k.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/pages-64k
machine=$root/build/pages-64k-machine
rm -rf "$build" "$machine"
mkdir -p "$machine"

echo "== the tests for ppc64el, built as the package builds them"
(
    export DEB_BUILD_MAINT_OPTIONS=hardening=+all
    eval "$(dpkg-architecture -appc64el -s 2>/dev/null)"
    eval "$(dpkg-buildflags --export=sh)"
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/cross.cmake" \
        -DSPANIMPORT_CROSS_ARCH=ppc64el -DSPANIMPORT_CROSS_ON_TARGET=ON \
        -DSPANIMPORT_LINK=dynamic -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON \
        -DSPANIMPORT_TEST_DOCUMENTS_AND_PACKAGING=OFF -DCMAKE_BUILD_TYPE=None \
        -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
    cmake --build "$build"
) >"$build.log" 2>&1 || { tail -40 "$build.log"; exit 1; }

echo "== the machine's files: Debian's ppc64el packages of this release"
uri=$("$root/tools/registry.sh")
mmdebstrap --quiet --variant=extract --architectures=ppc64el \
    --include=linux-image-powerpc64le,busybox-static,libc-bin,libstdc++6,bash,coreutils,grep,sed,strace,binutils,cmake \
    "$(. /etc/os-release && echo "$VERSION_CODENAME")" "$machine/packages.tar" "$uri"
files=$machine/files
mkdir -p "$files"
# The kernel's modules, documents and translations are not needed to run the tests.
tar -xf "$machine/packages.tar" -C "$files" --exclude='./lib/modules' \
    --exclude='./usr/lib/modules' --exclude='./usr/share/doc' --exclude='./usr/share/man' \
    --exclude='./usr/share/locale'
rm "$machine/packages.tar"
# Where the packages ship their programs and libraries under /usr alone, the folders of old.
for folder in bin sbin lib lib64; do
    [[ -e $files/$folder || ! -d $files/usr/$folder ]] || ln -s "usr/$folder" "$files/$folder"
done
kernel=$(find "$files/boot" -name 'vmlinux-*' | head -1)
[[ -n $kernel ]] || { echo "no kernel in linux-image-powerpc64le"; exit 1; }
mv "$kernel" "$machine/vmlinux"
# The sources and the build tree at their own paths, which the tests name.
mkdir -p "$files$root"
tar -C "$root" --exclude=./.git --exclude=./build -cf - . | tar -C "$files$root" -xf -
tar -C "$root" -cf - build/pages-64k | tar -C "$files$root" -xf -
cat >"$files/init" <<EOF
#!/bin/bash
export PATH=/usr/sbin:/usr/bin:/sbin:/bin
# The initramfs is in memory and writable: /tmp is a folder of it, which also keeps a build
# tree under /tmp in view.
mkdir -p /proc /sys /dev /tmp
chmod 1777 /tmp
busybox mount -t proc proc /proc
busybox mount -t sysfs sysfs /sys
busybox mount -t devtmpfs devtmpfs /dev
mkdir -p /dev/pts
busybox mount -t devpts devpts /dev/pts
echo
echo "page size: \$(getconf PAGESIZE) bytes, kernel \$(uname -r)"
cd "$build" && ctest --output-on-failure --no-tests=error --parallel 2 | cat
status=\${PIPESTATUS[0]}
# Why each test that skipped did, and how many did so for that reason.
grep -a -A1 ': Skipped\$' Testing/Temporary/LastTest.log | grep -av -e ': Skipped\$' -e '^--\$' |
    sort | uniq -c | sed 's/^/skipped: /'
echo "ctest status: \$status"
sync
busybox poweroff -f
EOF
chmod +x "$files/init"
(cd "$files" && find . -print0 | cpio --null -o -H newc --quiet) >"$machine/initramfs.cpio"
rm -rf "$files"

echo "== booting ppc64el under qemu"
# The machine's capabilities are those that qemu can emulate, which it would otherwise warn
# of.
timeout 1800 qemu-system-ppc64 -cpu power9 -smp 2 -m 3072 -nographic -vga none \
    -M pseries,cap-cfpc=broken,cap-sbbc=broken,cap-ibs=broken,cap-ccf-assist=off \
    -no-reboot -kernel "$machine/vmlinux" -initrd "$machine/initramfs.cpio" \
    -append 'console=hvc0 quiet panic=-1' </dev/null | tee "$machine/console.log" |
    sed -n '/^page size:/,/^ctest status:/p' | grep -av -e '^ *Start ' -e ' Passed '
grep -q '^page size: 65536 bytes' "$machine/console.log" ||
    { echo "the machine did not boot with pages of 64 KiB"; tail -20 "$machine/console.log"; exit 1; }
grep -qx 'ctest status: 0.\?' "$machine/console.log"
