#!/usr/bin/env bash
# Runs the package's tests on Debian's own kernel of an architecture, booted under
# full-system qemu without KVM: the kernels whose page size, system calls or tracer differ
# from this machine's. The tests are built as debian/rules builds them, with dpkg-buildflags'
# flags and the program linked dynamically, for ARCH; the machine boots from an initramfs of
# Debian's ARCH packages of this release, which must be the one its table names (the C and
# C++ libraries, bash, coreutils, util-linux, strace, binutils and ctest) with the build
# tree at its own path, runs the tests that dh_auto_test runs and powers off. The check prints one line, the machine, its
# kernel and page size and the counts, and below it why the tests that skipped did; the
# machine's whole console is kept in build/kernel-ARCH-machine/console.log.
#   tools/check_on_kernel.sh ARCH              the check (needs mmdebstrap and --packages')
#   tools/check_on_kernel.sh --list RELEASE    the architectures whose kernel CI boots on
#                                              RELEASE (12 or 13)
#   tools/check_on_kernel.sh --packages ARCH   the packages that it needs, once ARCH is
#                                              known to dpkg (dpkg --add-architecture)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

# Each machine, with what differs there from this machine: the release whose packages it
# boots (CI boots it there), the kernel's package, the page size that kernel has, qemu's
# package, command and console, and whether the initramfs is compressed.
machine() {
    compress=cat page_size=4096 smp=2
    case $1 in
        # Pages of 64 KiB: a pipe holds 1 MiB, an argument may be 2 MiB.
        ppc64el)
            release=12 kernel=linux-image-powerpc64le page_size=65536 console=hvc0
            system=qemu-system-ppc
            # The capabilities that qemu can emulate, which it would otherwise warn of.
            qemu=(qemu-system-ppc64 -cpu power9
                -M pseries,cap-cfpc=broken,cap-sbbc=broken,cap-ibs=broken,cap-ccf-assist=off)
            ;;
        # Pages of 16 KiB, and the C library's select is pselect6. The 64-bit loongson-3
        # kernel runs the 32-bit mipsel programs too, as a build machine may, where strace
        # cannot inject a fault into them: those rows skip. qemu emulates a mips machine on one thread, so one CPU; the kernel
        # finds its initramfs only when that is small, so compressed.
        mips64el | mipsel)
            release=12 kernel=linux-image-loongson-3 page_size=16384 console=ttyS0
            system=qemu-system-mips compress='zstd -q -19 -T0' smp=1
            qemu=(qemu-system-mips64el -M loongson3-virt -cpu Loongson-3A1000)
            ;;
        # Big-endian.
        s390x)
            release=12 kernel=linux-image-s390x console=ttysclp0 system=qemu-system-misc
            qemu=(qemu-system-s390x -M s390-ccw-virtio -cpu max)
            ;;
        # The 32-bit architectures, which the C library's select is another call on.
        i386)
            release=12 kernel=linux-image-686-pae console=ttyS0 system=qemu-system-x86
            qemu=(qemu-system-i386 -M pc -cpu max)
            ;;
        # armel has no kernel for qemu's virt machine: its programs run on armhf's, as they
        # may on a build machine, on Debian 12, whose armel packages the registry has whole.
        armhf | armel)
            release=13 kernel=linux-image-armmp-lpae:armhf console=ttyAMA0 system=qemu-system-arm
            [[ $1 == armhf ]] || release=12
            qemu=(qemu-system-arm -M virt,highmem=off -cpu cortex-a15)
            ;;
        # No select system call.
        arm64)
            release=13 kernel=linux-image-arm64 console=ttyAMA0 system=qemu-system-arm
            qemu=(qemu-system-aarch64 -M virt -cpu max)
            ;;
        # No select system call. Debian 12 has no riscv64 release; OpenSBI, the firmware,
        # comes with qemu.
        riscv64)
            release=13 kernel=linux-image-riscv64 console=ttyS0 system=qemu-system-riscv
            qemu=(qemu-system-riscv64 -M virt -cpu rv64)
            ;;
        *) return 1 ;;
    esac
}
machines=(ppc64el mips64el mipsel s390x i386 armhf armel arm64 riscv64)

case ${1:-} in
    --list)
        for architecture in "${machines[@]}"; do
            machine "$architecture"
            [[ $release != "${2:?which release}" ]] || echo "$architecture"
        done | xargs
        exit 0
        ;;
    --packages)
        machine "${2:?which architecture}"
        # Debian 12 has no qemu-system-riscv: its riscv emulator is in qemu-system-misc.
        [[ $system != qemu-system-riscv || $(. /etc/os-release && echo "$VERSION_ID") != 12 ]] ||
            system=qemu-system-misc
        echo "$system" cpio zstd "$("$root/tools/packages.sh" cross "$2")"
        exit 0
        ;;
    '' | -*)
        echo "usage: tools/check_on_kernel.sh ARCH | --list RELEASE | --packages ARCH" >&2
        exit 2
        ;;
esac
architecture=$1
machine "$architecture" || { echo "no machine for $architecture: ${machines[*]}" >&2; exit 2; }
# The tests are built with this machine's cross compiler and C library, and booted with the
# packages of the same release, which is the one the table names.
here=$(. /etc/os-release && echo "${VERSION_ID:-}")
if [[ $here != "$release" ]]; then
    echo "the $architecture machine boots Debian $release's packages: run this check on Debian" \
        "$release, or in a root of it (tools/make_root.sh, as .ci/run does), not on Debian $here" >&2
    exit 2
fi
build=$root/build/kernel-$architecture
folder=$root/build/kernel-$architecture-machine
rm -rf "$build" "$folder"
mkdir -p "$folder"

(
    export DEB_BUILD_MAINT_OPTIONS=hardening=+all
    eval "$(dpkg-architecture -a"$architecture" -s 2>/dev/null)"
    eval "$(dpkg-buildflags --export=sh)"
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/cross.cmake" \
        -DSPANIMPORT_CROSS_ARCH="$architecture" -DSPANIMPORT_CROSS_ON_TARGET=ON \
        -DSPANIMPORT_LINK=dynamic -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON \
        -DSPANIMPORT_TEST_DOCUMENTS_AND_PACKAGING=OFF -DCMAKE_BUILD_TYPE=None \
        -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
    cmake --build "$build"
) >"$folder/build.log" 2>&1 || { tail -40 "$folder/build.log"; echo "the tests did not build"; exit 1; }

uri=$("$root/tools/registry.sh")
suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
# extract PACKAGES ARCHITECTURE TAR: Debian's packages of ARCHITECTURE and what they depend
# on, unpacked into TAR.
extract() {
    mmdebstrap --quiet --variant=extract --architectures="$2" --include="$1" "$suite" "$3" \
        "$uri" >>"$folder/packages.log" 2>&1 || { tail -20 "$folder/packages.log"; exit 1; }
}
# A kernel of another architecture than the programs', named PACKAGE:ARCHITECTURE, is
# taken from its own packages.
programs=busybox-static,libc-bin,libstdc++6,bash,coreutils,grep,sed,strace,binutils,cmake,util-linux
if [[ $kernel == *:* ]]; then
    extract "${kernel%:*}" "${kernel#*:}" "$folder/kernel.tar"
    extract "$programs" "$architecture" "$folder/packages.tar"
else
    extract "$kernel,$programs" "$architecture" "$folder/packages.tar"
fi
files=$folder/files
mkdir -p "$files"
# The kernel's modules, documents and translations are not needed to run the tests; of the
# kernel's own packages, only the kernel.
if [[ -e $folder/kernel.tar ]]; then
    tar -xf "$folder/kernel.tar" -C "$files" ./boot
    rm "$folder/kernel.tar"
fi
tar -xf "$folder/packages.tar" -C "$files" --exclude='./lib/modules' \
    --exclude='./usr/lib/modules' --exclude='./usr/share/doc' --exclude='./usr/share/man' \
    --exclude='./usr/share/locale'
rm "$folder/packages.tar"
# Where the packages ship their programs and libraries under /usr alone, the folders of old.
for name in bin sbin lib lib64; do
    [[ -e $files/$name || ! -d $files/usr/$name ]] || ln -s "usr/$name" "$files/$name"
done
image=$(find "$files/boot" -name 'vmlinu[xz]-*' | sort | head -1)
[[ -n $image ]] || { echo "no kernel in $kernel"; exit 1; }
mv "$image" "$folder/kernel"
rm -rf "$files/boot"
# The sources and the build tree at their own paths, which the tests name.
mkdir -p "$files$root"
tar -C "$root" --exclude=./.git --exclude=./build -cf - . | tar -C "$files$root" -xf -
tar -C "$root" -cf - "build/kernel-$architecture" | tar -C "$files$root" -xf -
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
echo "machine: \$(uname -m), kernel \$(uname -r), pages of \$(getconf PAGESIZE) bytes"
cd "$build" && ctest --output-on-failure --no-tests=error --parallel $smp | cat
status=\${PIPESTATUS[0]}
# Why each test that skipped did, and how many did so for that reason.
grep -a -A1 ': Skipped\$' Testing/Temporary/LastTest.log | grep -av -e ': Skipped\$' -e '^--\$' |
    sort | uniq -c | sed 's/^/skipped: /'
echo "ctest status: \$status"
sync
busybox poweroff -f
EOF
chmod +x "$files/init"
(cd "$files" && find . -print0 | cpio --null -o -H newc --quiet) | $compress >"$folder/initramfs"
rm -rf "$files"

timeout 2400 "${qemu[@]}" -smp "$smp" -m 3072 -nographic -vga none -nic none -no-reboot \
    -kernel "$folder/kernel" -initrd "$folder/initramfs" \
    -append "console=$console quiet panic=-1" </dev/null >"$folder/console.log" 2>&1 || true
tr -d '\r' <"$folder/console.log" | sed -n '/^machine: /,/^ctest status:/p' >"$folder/outcome.log"
if ! grep -q '^machine: ' "$folder/outcome.log"; then
    tail -30 "$folder/console.log"
    echo "the $architecture machine did not start the tests"
    exit 1
fi
# The line of the machine and its counts, then why the tests that skipped did.
# ctest's summary gives the tests that ran and those that failed, whatever the failure.
counts=$(sed -n 's/^[0-9]*% tests passed, \([0-9]*\) tests failed out of \([0-9]*\)$/\2 tests, \1 failed/p' \
    "$folder/outcome.log")
skipped=$(grep -ac '(Skipped)$' "$folder/outcome.log" || true)
echo "$(sed -n 's/^machine: //p' "$folder/outcome.log"): ${counts:-no tests}, $skipped skipped"
sed -n 's/^skipped: */    skipped: /p' "$folder/outcome.log"
if ! grep -q "pages of $page_size bytes" "$folder/outcome.log"; then
    echo "the machine's pages are not of the $page_size bytes its kernel has"
    exit 1
fi
if ! grep -qx 'ctest status: 0' "$folder/outcome.log"; then
    grep -av -e '^ *Start ' -e ' Passed ' -e '^skipped: ' "$folder/outcome.log"
    exit 1
fi
