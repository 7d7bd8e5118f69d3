# fish completion for spanimport. Options in both hyphen forms; file names after -file;
# nothing after the column options, whose values are numbers, nor once parsing has stopped
# at a plain argument or "--".

# Whether the words before the cursor still leave room for an option: they are all options
# with their values, as the program reads them.
function __spanimport_reading_options
    set -l words (commandline -opc)
    set -e words[1]
    while set -q words[1]
        # Only "*" is a wildcard here: fish 4 reads "?" as itself, fish 3 as any character.
        switch $words[1]
            case - --
                return 1
            case '-*=*'
                set -e words[1]
            case '-*'
                set -e words[1..2]
            case '*'
                return 1
        end
    end
    return 0
end

complete -c spanimport -f
complete -c spanimport -n __spanimport_reading_options -o file -l file -r -F -d 'File to import'
complete -c spanimport -n __spanimport_reading_options -o columnStart -l columnStart -x \
    -d 'Column with a start Datetime'
complete -c spanimport -n __spanimport_reading_options -o columnEnd -l columnEnd -x \
    -d 'Column with a end Datetime'
