#!/usr/bin/env zsh
# Prints, for each command line in turn, what zsh's completion offers at its end, one per
# line, then a line holding only "--end--"; the completion functions of DIRECTORY loaded.
# Usage: zsh_complete.zsh DIRECTORY 'COMMAND LINE'...
# One zsh in a pseudo-terminal types each line and TAB; a stand-in for compadd keeps the
# matches that the completion functions add, in a file read back once TAB, which completes
# and then marks the file, is done.
setopt err_exit
zmodload zsh/zpty
directory=${1:A}
matches=$(mktemp)
trap 'zpty -d completing 2>/dev/null; rm -f $matches' EXIT

zpty completing zsh -f -i
zpty -w completing "PROMPT='' RPROMPT=''; fpath=(${(q)directory} \$fpath)"
zpty -w completing "autoload -Uz compinit && compinit -u -D"
zpty -w completing "compadd() {
    if [[ \${@[1,(i)(-|--)]} == *-(O|A|D)\\ * ]]; then builtin compadd \"\$@\"; return; fi
    local -a hits; builtin compadd -A hits \"\$@\"; local result=\$?
    (( \$#hits )) && print -rl -- \$hits >> ${(q)matches}
    builtin compadd \"\$@\"; return result
}"
zpty -w completing "zstyle ':completion:*' menu no; zstyle ':completion:*' list-prompt ''"
zpty -w completing "complete-and-mark() { zle expand-or-complete; print -r -- --done-- >> ${(q)matches} }"
zpty -w completing "zle -N complete-and-mark; bindkey '^I' complete-and-mark"
# The marker is computed, so the echo of what is typed cannot match it.
zpty -w completing "print ready\$((6*7))"
zpty -r -m completing ignored '*ready42*'
for line in "${@[2,-1]}"; do
    : >$matches
    zpty -w -n completing "$line"$'\t'
    until grep -qx -- --done-- $matches; do zpty -r -t completing ignored || sleep 0.01; done
    zpty -w -n completing $'\C-u'
    zpty -w completing "print done\$((6*7))"
    zpty -r -m completing ignored '*done42*'
    grep -vx -- --done-- $matches | sort -u
    print -r -- --end--
done
