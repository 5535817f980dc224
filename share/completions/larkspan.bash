# bash completion for larkspan: subcommands, the options of each, format
# names after --format, project files (.vbp, .vbg) and folders as PATHs.
# Installed as bash-completion/completions/larkspan.

# Folders and project files; a name starting with "-" only after "--"
# (it would be read as an option).
_larkspan_paths() {
    local IFS=$'\n' name
    COMPREPLY=()
    for name in $(compgen -d -- "$1") $(compgen -f -X '!*.[vV][bB][pPgG]' -- "$1"); do
        [[ $name == -* && -z $2 ]] || COMPREPLY+=("$name")
    done
    compopt -o filenames 2>/dev/null
}

_larkspan() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=${COMP_WORDS[COMP_CWORD - 1]}
    local command="" after_dashes="" i
    COMPREPLY=()
    for ((i = 1; i < COMP_CWORD; i++)); do
        case ${COMP_WORDS[i]} in
            report | about | register | unregister) [[ -z $command ]] && command=${COMP_WORDS[i]} ;;
            --) [[ $command == report ]] && after_dashes=1 ;;
        esac
    done

    case $command in
        "")
            if [[ $cur == -* ]]; then
                COMPREPLY=($(compgen -W "--help --version" -- "$cur"))
            else
                COMPREPLY=($(compgen -W "report about register unregister" -- "$cur"))
            fi
            ;;
        report)
            if [[ -n $after_dashes ]]; then
                _larkspan_paths "$cur" after-dashes
                return
            fi
            case $prev in
                -f | --format)
                    COMPREPLY=($(compgen -W "text json csv html markdown" -- "$cur"))
                    return
                    ;;
                --level)
                    COMPREPLY=($(compgen -W "member procedure control-type" -- "$cur"))
                    return
                    ;;
                -o | --output)
                    local IFS=$'\n'
                    COMPREPLY=($(compgen -f -- "$cur"))
                    compopt -o filenames 2>/dev/null
                    return
                    ;;
                -j | --jobs)
                    COMPREPLY=($(compgen -W "1 2 4 8 16" -- "$cur"))
                    return
                    ;;
                --codepage)
                    COMPREPLY=($(compgen -W "auto 1252 1250 1251 932 936 949 950 65001" -- "$cur"))
                    return
                    ;;
                --exclude)
                    COMPREPLY=($(compgen -W "'**/archiv/**' '**/orig/**'" -- "$cur"))
                    return
                    ;;
            esac
            if [[ $cur == -* ]]; then
                COMPREPLY=($(compgen -W "--format --level --output --jobs --codepage --exclude --members --quiet --help --version" -- "$cur"))
            else
                _larkspan_paths "$cur"
            fi
            ;;
        *)
            [[ $cur == -* ]] && COMPREPLY=($(compgen -W "--help" -- "$cur"))
            ;;
    esac
}

complete -F _larkspan larkspan
