# bash completion for chromaplex, the editor: its options and picture files.

_chromaplex()
{
    local cur=${COMP_WORDS[COMP_CWORD]}
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "--help --version --" -- "$cur"))
        return
    fi
    local IFS=$'\n' name
    COMPREPLY=()
    for name in $(compgen -f -- "$cur"); do
        case ${name,,} in
        *.bmp | *.jpg | *.jpeg | *.png) COMPREPLY+=("$name") ;;
        *) [[ -d $name ]] && COMPREPLY+=("$name") ;;
        esac
    done
    compopt -o filenames 2>/dev/null
}

complete -F _chromaplex chromaplex
