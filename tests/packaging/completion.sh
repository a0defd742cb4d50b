#!/usr/bin/env bash
# Runs zelvoni-cli's shell completion the way each shell does when Tab is pressed, and compares
# what it offers with what it should offer. Usage: completion.sh bash|fish|zsh COMPLETION_FILE
set -euo pipefail
shell=$1
script=$(realpath "$2")

# A music folder beside a file, so that folder completion shows it offers folders only.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/Music" "$work/Mixes"
touch "$work/song.mp3"
cd "$work"

# Each case: the command line up to the cursor, then what must be offered, in order.
cases=(
  "zelvoni-cli --format |latin1 acp ascii utf8 utf8-bom"
  "zelvoni-cli --format=utf|utf8 utf8-bom"
  "zelvoni-cli --save-to |source individual custom"
  "zelvoni-cli --name folder-|folder-parent folder-parent-grandparent"
  "zelvoni-cli --order ti|title title:reverse"
  "zelvoni-cli --then y|year year:reverse"
  "zelvoni-cli --custom-folder |Mixes Music"
  "zelvoni-cli --no-recurse M|Mixes Music"
  "zelvoni-cli --dry|--dry-run"
  "zelvoni-cli --entries |relative absolute root:"
  "zelvoni-cli --no-ex|--no-exclude --no-extinf"
)

offered_bash() {
  # Splits the line as bash does (":" and "=" are words of their own) and calls the completion
  # function with the words, as bash's complete -F does.
  bash --norc --noprofile -c '
    source /usr/share/bash-completion/bash_completion
    source "$1"
    line=$2
    split=${line//:/ : }
    read -ra COMP_WORDS <<<"${split//=/ = }"
    [[ $line == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE=$line
    COMP_POINT=${#line}
    _zelvoni_cli zelvoni-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf "%s\n" "${COMPREPLY[@]}"' bash "$script" "$1" | sort | xargs
}

offered_fish() {
  fish --no-config -c 'source $argv[1]; complete -C $argv[2]' "$script" "$1" |
    cut -f1 | sed -E 's|^--[a-z-]+=||; s|/$||' | sort | xargs
}

case $shell in
  bash | fish) ;;
  zsh)
    # zsh completes only inside its line editor: check that the file parses and that compinit
    # finds it where it is installed and binds it to zelvoni-cli.
    zsh -n "$script"
    mkdir functions
    cp "$script" functions/
    zsh -f -c 'fpath=(functions $fpath); autoload -U compinit && compinit -u -D
      [[ ${_comps[zelvoni-cli]} == _zelvoni-cli ]]'
    exit
    ;;
  *) echo "unknown shell $shell" >&2; exit 2 ;;
esac

failed=0
for case in "${cases[@]}"; do
  line=${case%%|*}
  want=$(tr ' ' '\n' <<<"${case#*|}" | sort | xargs)
  got=$("offered_$shell" "$line")
  if [[ $got != "$want" ]]; then
    echo "FAIL: '$line' offers '$got', expected '$want'"
    failed=1
  fi
done
exit $failed
