#!/usr/bin/env bash
# Checks the systemd user units as systemd reads them: installed below a prefix of their own,
# where their ExecStart= names the program installed beside them, and verified by
# systemd-analyze, which prints nothing for units without fault.
# Usage: systemd.sh BUILD_DIR
set -euo pipefail
build=$(realpath "$1")
if ! command -v systemd-analyze >/dev/null; then
  echo "skipped: systemd-analyze is not installed"
  exit 77
fi
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" --component zelvoni-cli >"$prefix/install.log" 2>&1 ||
  { cat "$prefix/install.log"; exit 1; }
units="$prefix/lib/systemd/user"
failed=0
for unit in zelvoni-watch.service zelvoni-cli.service zelvoni-cli.timer; do
  [[ -f $units/$unit ]] || { echo "FAIL: no lib/systemd/user/$unit"; failed=1; }
done
grep -qxF "ExecStart=$prefix/bin/zelvoni-cli --watch" "$units/zelvoni-watch.service" ||
  { echo "FAIL: zelvoni-watch.service does not run the installed program"; failed=1; }
[[ $failed -eq 0 ]] || exit 1
# A user manager needs its runtime folder, which a CI job or a root shell may lack.
if [[ -z ${XDG_RUNTIME_DIR:-} || ! -d ${XDG_RUNTIME_DIR:-} ]]; then
  export XDG_RUNTIME_DIR="$prefix/runtime"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
fi
# Their Documentation= is looked up with man: the page installed beside them.
export MANPATH="$prefix/share/man:"
out=$(systemd-analyze --user verify "$units"/zelvoni-* 2>&1) || { echo "$out"; exit 1; }
[[ -z $out ]] || { echo "$out"; exit 1; }
echo "verified: $(cd "$units" && echo zelvoni-*)"
