# bash completion for ortin4history                       -*- shell-script -*-

_ortin4history()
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
        --store | --to)
            # a file, or a server's URI (postgresql://...), which is typed
            [[ $cur == postgres* ]] && return
            _filedir sqlite
            return
            ;;
        -o | --output)
            _filedir
            return
            ;;
        --kind)
            COMPREPLY=($(compgen -W 'вход ФБ реле' -- "$cur"))
            return
            ;;
        --site | --from | --to | --entry)
            # a name, a date or a number: nothing to offer
            return
            ;;
    esac

    local command="" word
    for word in "${words[@]:1:cword-1}"; do
        case $word in
            add | sites | readouts | report | export | verify | init | copy-store)
                command=$word
                break
                ;;
        esac
    done

    if [[ -z $command ]]; then
        if [[ $cur == -* ]]; then
            COMPREPLY=($(compgen -W '--store -h --help --version' -- "$cur"))
        else
            COMPREPLY=($(compgen -W 'add sites readouts report export verify init copy-store' -- "$cur"))
        fi
        return
    fi

    if [[ $cur == -* ]]; then
        local options='--store -h --help'
        case $command in
            add) options+=' --site' ;;
            sites) options+=' --format' ;;
            readouts) options+=' --site --format' ;;
            report) options+=' --site --from --to --entry --kind --format --encoding -o --output' ;;
            export) options+=' --site -o --output --force' ;;
            copy-store) options+=' --to' ;;
        esac
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi
    [[ $command == add ]] && _filedir dat
} &&
    complete -F _ortin4history ortin4history

# ex: filetype=sh
