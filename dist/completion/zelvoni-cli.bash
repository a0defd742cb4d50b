# bash completion for zelvoni-cli: its options, the words each choice takes, and folders where
# a folder is expected. Needs the bash-completion package, which loads it on first use.

_zelvoni_cli()
{
    local cur prev words cword split
    # Keep "name:reverse" one word although ":" separates words in bash by default.
    _init_completion -s -n : || return

    local keys="none name size created modified title artist album comment genre year track"
    case $prev in
        --save-to)
            COMPREPLY=($(compgen -W "source individual custom" -- "$cur"))
            return
            ;;
        --format)
            COMPREPLY=($(compgen -W "latin1 acp ascii utf8 utf8-bom" -- "$cur"))
            return
            ;;
        --name)
            COMPREPLY=($(compgen -W "folder parent-folder folder-parent grandparent-parent-folder
                folder-parent-grandparent" -- "$cur"))
            return
            ;;
        --order | --then)
            local key orders=""
            for key in $keys; do
                orders+=" $key $key:reverse"
            done
            COMPREPLY=($(compgen -W "$orders" -- "$cur"))
            __ltrim_colon_completions "$cur"
            return
            ;;
        --entries)
            COMPREPLY=($(compgen -W "relative absolute root:" -- "$cur"))
            [[ ${COMPREPLY-} == *: ]] && compopt -o nospace
            __ltrim_colon_completions "$cur"
            return
            ;;
        --custom-folder)
            _filedir -d
            return
            ;;
        --settings | --error-log | --write-settings)
            _filedir
            return
            ;;
        --prefix | --extensions | --separator | --exclude | -j | --jobs | --settle)
            return
            ;;
    esac
    $split && return

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "--save-to --custom-folder --prefix --extensions --recurse
            --no-recurse --delete-previous --keep-previous --keep-unchanged --rewrite-all
            --format --name --separator --order --then --natural --no-natural --extinf
            --no-extinf --entries --exclude --no-exclude --settings --no-settings --error-log
            --json --show-settings --write-settings --dry-run --verbose --quiet --jobs --watch
            --settle --help --version -n -v -q -j -h -V" -- "$cur"))
        [[ ${COMPREPLY-} == *= ]] && compopt -o nospace
        return
    fi

    # The one operand is the music folder.
    _filedir -d
} &&
    complete -F _zelvoni_cli zelvoni-cli
