# bash completion for ortin4report                        -*- shell-script -*-

_ortin4report()
{
    local cur prev words cword
    _init_completion || return

    case $prev in
        --format)
            COMPREPLY=($(compgen -W 'text csv json' -- "$cur"))
            return
            ;;
        --encoding)
            COMPREPLY=($(compgen -W 'utf-8 cp1251' -- "$cur"))
            return
            ;;
        --since)
            _filedir dat
            return
            ;;
        --files-from)
            _filedir
            return
            ;;
        -o | --output)
            _filedir
            return
            ;;
        --block | --entry | --date)
            # a number or a date: nothing to offer
            return
            ;;
    esac

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '--block --entry --date --since --check --format
            --bom --encoding -o --output --files-from -h --help --version' -- "$cur"))
        return
    fi
    _filedir dat
} &&
    complete -F _ortin4report ortin4report

# ex: filetype=sh
