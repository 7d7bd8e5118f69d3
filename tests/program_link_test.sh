#!/usr/bin/env bash
# Checks that the built program is one of its Debian architecture (this machine's, unless
# given) and is linked as the configure step said: its ELF type, its dynamic loader, that
# it needs the C library alone (unless a sanitizer's runtime is built in), and packed
# relative relocations (DT_RELR) exactly where the linker was found to apply them.
# Usage: program_link_test.sh static-pie|dynamic PACKED SANITIZED PROGRAM [ARCH]
#   PACKED, SANITIZED: ON or OFF
set -u
link=$1 packed=$2 sanitized=$3 program=$4
architecture=${5:-$(dpkg --print-architecture)}
# shellcheck source=shell_test_support.sh
source "$(dirname "$0")/shell_test_support.sh"

header=$(readelf -hW "$program") && dynamic=$(readelf -dW "$program") &&
    segments=$(readelf -lW "$program") || { echo "FAIL readelf cannot read $program"; exit 1; }
grep -q 'Type: *DYN' <<<"$header" || fail "$program is not position independent"

# Each architecture's ELF class, byte order and machine, as readelf names them; armel and
# armhf differ in how floating-point arguments are passed.
case $architecture in
    amd64) expected="ELF64 little X86-64" ;;
    i386) expected="ELF32 little 80386" ;;
    arm64) expected="ELF64 little AArch64" ;;
    armel | armhf) expected="ELF32 little ARM" ;;
    mips64el) expected="ELF64 little MIPS" ;;
    mipsel) expected="ELF32 little MIPS" ;;
    ppc64el) expected="ELF64 little PowerPC64" ;;
    riscv64) expected="ELF64 little RISC-V" ;;
    s390x) expected="ELF64 big S/390" ;;
    *) expected="an architecture this test knows" ;;
esac
class=$(sed -n 's/^ *Class: *//p' <<<"$header")
order=$(sed -n 's/^ *Data: .*\(little\|big\) endian.*/\1/p' <<<"$header")
machine=$(sed -n 's/^ *Machine: *//p' <<<"$header")
read -r want_class want_order want_machine <<<"$expected"
[[ $class == "$want_class" && $order == "$want_order" && $machine == *"$want_machine"* ]] ||
    fail "$architecture: the program is $class $order-endian $machine, expected $expected"
if [[ $architecture == arm* && $architecture != arm64 ]]; then
    hard_float=no
    readelf -AW "$program" | grep -q 'Tag_ABI_VFP_args: VFP registers' && hard_float=yes
    want_hard_float=no
    [[ $architecture == armhf ]] && want_hard_float=yes
    [[ $hard_float == "$want_hard_float" ]] ||
        fail "$architecture: floating-point arguments in VFP registers: $hard_float"
fi
needed=$(sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' <<<"$dynamic" | sort | xargs)
case $link in
    static-pie) [[ -z $needed ]] || fail "static-pie: the program needs $needed" ;;
    dynamic)
        if [[ $sanitized == OFF ]]; then
            # The C library, and on some architectures its dynamic loader, which holds the
            # stack protector's guard there.
            loader=$(sed -n 's|.*program interpreter: .*/\([^/]*\)\]|\1|p' <<<"$segments")
            for library in $needed; do
                [[ $library =~ ^libc\.so\.[0-9]+$ || $library == "$loader" ]] ||
                    fail "dynamic: the program needs $library, not the C library alone"
            done
            # Every symbol it imports is the C library's, but for the weak hooks of the C
            # start files, which nothing defines.
            foreign=$(readelf --dyn-syms -W "$program" |
                awk '$7 == "UND" && $8 != "" && $8 !~ /@GLIBC_/ && $5 != "WEAK" { print $8 }' |
                xargs)
            [[ -z $foreign ]] || fail "dynamic: the program imports $foreign, which the C library does not define"
        fi
        ;;
esac
if [[ $link == static-pie ]]; then
    ! grep -q 'INTERP' <<<"$segments" || fail "static-pie: the program names a dynamic loader"
else
    grep -q 'INTERP' <<<"$segments" || fail "$link: the program names no dynamic loader"
fi
has_relr=OFF
grep -q '(RELR)' <<<"$dynamic" && has_relr=ON
[[ $has_relr == "$packed" ]] || fail "DT_RELR is $has_relr, the configure step found $packed"

((failures == 0)) && echo "ok   $architecture, linked as $link, DT_RELR $packed"
finish
