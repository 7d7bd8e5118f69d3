#!/usr/bin/env bash
# Installs the build by `cmake --install`, staged under DESTDIR in the build tree, for the
# prefixes /usr and /usr/local (the second with --strip), each twice; checks that each file
# lands where the shells look for that prefix, and runs the installed program and
# completions. Installs it too to a relative prefix, and, where the test runs as root, as
# another user after the install as root, as a user installs under a home from a build that
# root has installed from. Then uninstalls each by its prefix, which must leave exactly the
# folders that were there before the first install, and refuses a prefix not installed to.
# Usage: install_test.sh BUILD_DIR
set -u
build=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
# shellcheck source=shell_test_support.sh
source "$here/shell_test_support.sh"

# Whether a shell, as installed here, searches folder for completions by itself: zsh in
# its built-in fpath, fish in its vendor folders.
searched_by() {
    local shell=$1 folder=$2
    case $shell in
        zsh) zsh -fc 'print -l $fpath' ;;
        fish) env -u XDG_DATA_DIRS fish -c 'string join \n $fish_complete_path' ;;
    esac | grep -qx "$folder"
}

# Whether bash-completion loads the program's completion from the data folder data (where
# the install put PREFIX/share), as it does from the folders of XDG_DATA_DIRS, which are
# /usr/local/share and /usr/share unless set. Its loader is _comp_load from version 2.12
# on, __load_completion before.
loaded_by_bash_completion() {
    local loader=/usr/share/bash-completion/bash_completion
    if [[ ! -f $loader ]]; then
        missing bash-completion "whether it loads the completion"
        return 0
    fi
    XDG_DATA_DIRS=$1 BASH_COMPLETION_USER_DIR=/nonexistent bash --norc -c '
        source "$1"
        if declare -F _comp_load >/dev/null; then _comp_load spanimport; else __load_completion spanimport; fi
        complete -p spanimport' loaded "$loader" >/dev/null 2>&1
}

for prefix in /usr /usr/local; do
    stage=$build/install-test/$(basename "$prefix")
    rm -rf "$stage"
    # Folders that a system has before the install, made empty here, as zsh-common's
    # maintainer script makes site-functions: they must outlive the uninstall.
    zsh_folder=share/zsh/site-functions
    [[ $prefix == /usr ]] && zsh_folder=share/zsh/vendor-completions
    before=("$prefix/share/man" "$prefix/$zsh_folder")
    for folder in "${before[@]}"; do mkdir -p "$stage$folder"; done
    strip=()
    [[ $prefix == /usr/local ]] && strip=(--strip)
    # The second install finds the folders that the first made, which the uninstall must
    # remove all the same.
    for _ in first second; do
        DESTDIR=$stage cmake --install "$build" --prefix "$prefix" "${strip[@]}" >"$stage.log" 2>&1 ||
            { cat "$stage.log"; exit 1; }
    done
    installed=$stage$prefix
    # Exactly these files, which the README lists too.
    expected=(bin/spanimport share/man/man1/spanimport.1
        share/bash-completion/completions/spanimport "$zsh_folder/_spanimport"
        share/fish/vendor_completions.d/spanimport.fish share/doc/spanimport/README.md
        share/doc/spanimport/LICENSE share/doc/spanimport/changelog)
    files=$(files_under "$installed")
    [[ $files == "$(sorted "${expected[@]}")" ]] || fail "installed under $prefix: $files"
    for file in "${expected[@]}"; do
        grep -qF "\`$file\`" "$here/../README.md" ||
            fail "the README does not list $file"
    done
    fish_folder=$prefix/share/fish/vendor_completions.d
    for shell in zsh fish; do
        command -v "$shell" >/dev/null || missing "$shell" "where it searches"
    done
    if command -v zsh >/dev/null; then
        searched_by zsh "$prefix/$zsh_folder" || fail "zsh does not search $prefix/$zsh_folder"
    fi
    # fish finds /usr's by itself, and /usr/local's with the line that the README gives for
    # its configuration, typed into a real fish with that line in its config.fish.
    if command -v fish >/dev/null && [[ $prefix == /usr ]]; then
        searched_by fish "$fish_folder" || fail "fish does not search $fish_folder by itself"
    elif command -v fish >/dev/null; then
        advice=$(grep -o 'set --prepend fish_complete_path /usr/local/[^`]*' "$here/../README.md")
        if [[ -z $advice ]]; then
            fail "the README gives no line for fish's configuration under /usr/local"
        else
            # The README's command, with the folder where this install has it.
            SPANIMPORT_FISH_CONFIG_COMMAND=${advice%% /usr/local/*} \
                SPANIMPORT_FISH_CONFIG_FOLDER=$stage$fish_folder typed_rows fish "$stage$fish_folder/spanimport.fish" "$installed/bin/spanimport"
        fi
    fi
    loaded_by_bash_completion "$installed/share" ||
        fail "bash-completion does not load the completion from $prefix/share"

    if ((${#strip[@]})) && readelf -SW "$installed/bin/spanimport" | grep -q '\.symtab'; then
        fail "--strip left the symbols in $prefix/bin/spanimport"
    fi
    output=$("$installed/bin/spanimport" -file sample.txt -columnStart 3 -columnEnd 7)
    [[ $output == $'sample.txt\n3\n7' ]] || fail "the installed program wrote '$output'"
    for shell in bash zsh fish; do
        case $shell in
            bash) completion_test=(completion_test.sh "$installed/share/bash-completion/completions/spanimport") ;;
            zsh) completion_test=(shell_completion_test.sh zsh "$installed/$zsh_folder/_spanimport") ;;
            fish) completion_test=(shell_completion_test.sh fish "$stage$fish_folder/spanimport.fish") ;;
        esac
        # Without the typed rows, which are the same as the build's: a skip of those alone
        # is what was asked.
        said=$(SPANIMPORT_TYPED_ROWS=no bash "$here/${completion_test[0]}" \
            "${completion_test[@]:1}" "$installed/bin/spanimport")
        case $? in
            0) ;;
            77)
                grep '^skip ' <<<"$said" | grep -qv "typed rows: SPANIMPORT_TYPED_ROWS=no$" &&
                    skip "the installed $shell completion, in part"
                ;;
            *) fail "the installed $shell completion: $(grep '^FAIL' <<<"$said")" ;;
        esac
    done

done

uninstall=$here/../tools/uninstall.sh
# No folder of the build tree is made by an install, so that one as root leaves nothing there
# that the build's owner cannot remove.
made=$(find "$build/installs" -mindepth 1 -type d)
[[ -z $made ]] || fail "the installs made folders in the build tree: $made"

# An install that fails midway, here at the documentation's folder, which a file is in the
# way of, leaves nothing that the uninstall does not remove.
stage=$build/install-test/failed
rm -rf "$stage"
mkdir -p "$stage/usr/share"
touch "$stage/usr/share/doc"
if DESTDIR=$stage cmake --install "$build" --prefix /usr >"$stage.log" 2>&1; then
    fail "an install with a file in the way of a folder succeeded"
fi
DESTDIR=$stage bash "$uninstall" "$build" /usr || fail "the uninstall after a failed install"
left=$(cd "$stage" && find . -mindepth 1 | sort | xargs)
[[ $left == "./usr ./usr/share ./usr/share/doc" ]] || fail "the uninstall after a failed install left '$left'"

# A relative prefix, from the folder that it is relative to.
scratch=$build/install-test
(cd "$scratch" && cmake --install "$build" --prefix relative/prefix >relative.log 2>&1) ||
    { cat "$scratch/relative.log"; exit 1; }
[[ -x $scratch/relative/prefix/bin/spanimport ]] || fail "a relative prefix: not installed under $scratch/relative/prefix"
(cd "$scratch" && bash "$uninstall" "$build" relative/prefix) || fail "the uninstall of a relative prefix"
[[ ! -e $scratch/relative ]] || fail "the uninstall of a relative prefix left $(cd "$scratch" && find relative | xargs)"

# After the installs as root above, another user, owning the build's top folder and its
# records as one who configured it does, installs to and uninstalls from a home of its own.
# That user must be able to reach the build and the sources, which a folder above them that
# is closed to others (root's home, a folder made by mktemp -d) prevents.
home=$scratch/home
as_user() { setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME="$home" "$@"; }
if ((EUID != 0)); then
    skip "the install as another user after one as root: the test does not run as root"
elif ! as_user test -r "$build/cmake_install.cmake" -a -r "$here/../LICENSE"; then
    skip "the install as another user after one as root: nobody cannot reach $build and" \
        "$(realpath "$here/..") (a folder above them is closed to other users)"
else
    mkdir -p "$home/.local/bin"
    chown -R nobody:nogroup "$home"
    owner=$(stat -c %u:%g "$build")
    chown nobody:nogroup "$build" "$build/installs"
    as_user cmake --install "$build" --prefix "$home/.local" >"$scratch/user.log" 2>&1 ||
        fail "the install as another user after one as root: $(tail -3 "$scratch/user.log")"
    as_user bash "$uninstall" "$build" "$home/.local" || fail "the uninstall as another user"
    left=$(cd "$home" && find . -mindepth 1 | sort | xargs)
    [[ $left == "./.local ./.local/bin" ]] || fail "the uninstall as another user left '$left'"
    chown "$owner" "$build" "$build/installs"
    # Nothing in the build tree stays the other user's.
    find "$build" -user nobody -exec chown -h "$owner" {} +
    ((failures == 0)) && echo "ok   installed and uninstalled as another user after root"
fi
# What the uninstall says and does when it cannot: a line of usage or of refusal, status 2.
# Always under a DESTDIR of the test's own, so that a refusal that fails acts on no prefix of
# the machine's, where the build may really be installed.
# refused WHAT EXPECTED DESTDIR [ARGUMENT...]
refused() {
    local name=$1 expected=$2 destination=$3
    shift 3
    said=$(DESTDIR=$destination bash "$uninstall" "$@" 2>&1 >/dev/null)
    status=$?
    if ((status != 2)) || [[ $said != "$expected"* ]] || (($(wc -l <<<"$said") != 1)); then
        fail "the uninstall, $name: status $status, said '$said'"
    fi
}
refused "without arguments" "usage: tools/uninstall.sh BUILD PREFIX" "$scratch/refused"
refused "for a prefix not installed to" \
    "tools/uninstall.sh: $build has not installed to $scratch/refused/opt" "$scratch/refused" \
    "$build" /opt

for prefix in /usr/local /usr; do
    stage=$build/install-test/$(basename "$prefix")
    zsh_folder=share/zsh/site-functions
    [[ $prefix == /usr ]] && zsh_folder=share/zsh/vendor-completions
    before=("$prefix/share/man" "$prefix/$zsh_folder")
    DESTDIR=$stage bash "$uninstall" "$build" "$prefix/" || fail "the uninstall of $prefix"
    left=$(cd "$stage" && find . -mindepth 1 -type d | sed 's:^\.::' | sort | xargs)
    expected=$(for folder in "${before[@]}"; do
        while [[ $folder != / ]]; do echo "$folder"; folder=$(dirname "$folder"); done
    done | sort -u | xargs)
    [[ $left == "$expected" ]] || fail "the uninstall left '$left', not the folders before '$expected'"
    [[ -z $(cd "$stage" && find . -type f) ]] || fail "the uninstall left files"
    ((failures == 0)) && echo "ok   installed to $prefix twice, ran, and uninstalled"
done
((failures == 0)) && echo "ok   installed to a relative prefix, and uninstalled"
refused "for a prefix already uninstalled" \
    "tools/uninstall.sh: $build has not installed to $scratch/usr/usr" "$scratch/usr" "$build" /usr
finish
