# bash completion for spanimport                               -*- shell-script -*-
# Options in both hyphen forms; file names after -file; nothing after the column options,
# whose values are numbers, nor once parsing has stopped at a plain argument or "--".

_spanimport() {
    local current=${COMP_WORDS[COMP_CWORD]}
    local options='-file -columnStart -columnEnd --file --columnStart --columnEnd'
    local value_of='' attached='' i word user home
    COMPREPLY=()

    # "-file=x" reaches us split at "=" (it is in COMP_WORDBREAKS) as "-file" "=" "x".
    if [[ $current == = ]]; then
        value_of=${COMP_WORDS[COMP_CWORD - 1]}
        current='' attached=yes
    elif ((COMP_CWORD >= 2)) && [[ ${COMP_WORDS[COMP_CWORD - 1]} == = ]]; then
        value_of=${COMP_WORDS[COMP_CWORD - 2]} attached=yes
    fi

    # Walk the words before this one as the program does, to learn whether this one is a
    # value, an option, or past the end of the options.
    if [[ -z $value_of ]]; then
        i=1
        while ((i < COMP_CWORD)); do
            word=${COMP_WORDS[i]}
            case $word in
                --) return ;;
                -?*=*) ((i += 1)) ;;
                -?*)
                    if [[ ${COMP_WORDS[i + 1]} == = ]]; then
                        ((i += 3))
                    elif ((i + 1 == COMP_CWORD)); then
                        value_of=$word
                        break
                    else
                        ((i += 2))
                    fi
                    ;;
                *) return ;;
            esac
        done
        ((i > COMP_CWORD)) && return
    fi

    case $value_of in
        -file | --file)
            compopt -o filenames 2>/dev/null
            # In quotes, as the word is once it opens with one, ~ is the first letter of a
            # file name, not the home folder: compgen, which would take it for home, is asked
            # for the literal name, so that the line still names what was typed.
            user=${current%%/*} user=${user#\~}
            if [[ $current == [\"\']\~* ]]; then
                mapfile -t COMPREPLY < <(compgen -f -- "./${current:1}")
                COMPREPLY=("${COMPREPLY[@]#./}")
            elif [[ $current == \~*/* && -n $attached ]]; then
                # No shell expands a ~ after "=", so the program would be given it as it
                # stands: an attached value names the home folder itself.
                home=$HOME
                [[ -n $user ]] && home=$(getent passwd "$user" | cut -d: -f6)
                [[ -n $home ]] && mapfile -t COMPREPLY < <(compgen -f -- "$home/${current#*/}")
            elif [[ $current == \~* && -n $attached ]]; then
                # The home folders of the users whose names start so.
                mapfile -t COMPREPLY < <(compgen -u -- "$user" |
                    while read -r word; do getent passwd "$word" | cut -d: -f6; done)
            elif [[ $current == \~* && $current != */* ]]; then
                # The users whose names start so, as ls completes them.
                mapfile -t COMPREPLY < <(compgen -P '~' -u -- "$user")
            else
                mapfile -t COMPREPLY < <(compgen -f -- "$current")
            fi
            return
            ;;
        ?*) return ;;
    esac
    if [[ $current == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$options" -- "$current")
    fi
}
complete -F _spanimport spanimport
