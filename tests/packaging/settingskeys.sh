#!/usr/bin/env bash
# Checks that the manual page of the settings file describes every key the program stores, so
# that a setting added to the program is not left undocumented.
# Usage: settingskeys.sh ZELVONI_CLI MAN_PAGE
set -euo pipefail
cli=$1 man_page=$2

# --show-settings lists every key of the settings table as "key=value  # meaning".
keys=$("$cli" --no-settings --show-settings | sed -nE 's/^([A-Za-z0-9]+)=.*/\1/p')
[[ -n $keys ]] || { echo "FAIL: no keys in $cli --show-settings"; exit 1; }
manual=$(MANWIDTH=200 LC_ALL=C.UTF-8 man -l "$man_page" 2>/dev/null)
failed=0
for key in $keys; do
  grep -qE "^ +$key=" <<<"$manual" || { echo "FAIL: $(basename "$man_page") lacks $key"; failed=1; }
done
exit $failed
