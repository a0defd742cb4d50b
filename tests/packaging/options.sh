#!/usr/bin/env bash
# Checks that the manual page and the three shell completions know every option that
# zelvoni-cli --help lists, so that an option added to the program is not left undocumented or
# uncompleted. Usage: options.sh ZELVONI_CLI MAN_PAGE BASH_COMPLETION ZSH_COMPLETION FISH_COMPLETION
set -euo pipefail
cli=$1 man_page=$2 bash_file=$3 zsh_file=$4 fish_file=$5

# Option lines of the help look like "  --save-to WHERE" or "  -v [ --verbose ]".
options=$("$cli" --help | sed -nE 's/^  (-([a-zA-Z]) \[ )?--([a-z][a-z-]*).*/\2 \3/p')
[[ -n $options ]] || { echo "FAIL: no options found in $cli --help"; exit 1; }
manual=$(MANWIDTH=200 LC_ALL=C.UTF-8 man -l "$man_page" 2>/dev/null)

failed=0
while read -r short long; do
  if [[ -z $long ]]; then long=$short; short=""; fi
  grep -qE -- "(^|[^a-z-])--$long([^a-z-]|$)" <<<"$manual" || { echo "FAIL: $(basename "$man_page") lacks --$long"; failed=1; }
  grep -qE -- "(^|[^a-z-])--$long([^a-z-]|$)" "$bash_file" || { echo "FAIL: the bash completion lacks --$long"; failed=1; }
  grep -qE -- "(^|[^a-z-])--$long([^a-z-]|$)" "$zsh_file" || { echo "FAIL: the zsh completion lacks --$long"; failed=1; }
  grep -qE -- "-l $long( |$)" "$fish_file" || { echo "FAIL: the fish completion lacks --$long"; failed=1; }
  if [[ -n $short ]]; then
    grep -qE -- "-$short, --$long" <<<"$manual" || { echo "FAIL: $(basename "$man_page") lacks -$short, --$long"; failed=1; }
    grep -qE -- "-s $short -l $long( |$)" "$fish_file" || { echo "FAIL: the fish completion lacks -$short"; failed=1; }
    grep -qE -- "(^|[ {,'\"])-$short([ ,}+\"]|$)" "$bash_file" || { echo "FAIL: the bash completion lacks -$short"; failed=1; }
    grep -qE -- "(^|[ {,'(])-$short([ ,}+)]|$)" "$zsh_file" || { echo "FAIL: the zsh completion lacks -$short"; failed=1; }
  fi
done <<<"$options"
exit $failed
