#!/usr/bin/env bash
# Installs this build below /usr/local into a temporary folder, as `cmake --install` does for a
# user without a package, and checks that each file lands where its reader looks there.
# Usage: install.sh BUILD_DIR
set -euo pipefail
build=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

DESTDIR="$work" cmake --install "$build" --prefix /usr/local >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; exit 1; }
failed=0
for file in bin/zelvoni-cli share/zelvoni/readme.htm share/man/man1/zelvoni-cli.1.gz \
  share/man/man5/zelvoni.ini.5.gz \
  share/bash-completion/completions/zelvoni-cli share/zsh/site-functions/_zelvoni-cli \
  share/fish/vendor_completions.d/zelvoni-cli.fish share/doc/zelvoni-cli/LICENSE \
  lib/systemd/user/zelvoni-watch.service lib/systemd/user/zelvoni-cli.service \
  lib/systemd/user/zelvoni-cli.timer; do
  [[ -f $work/usr/local/$file ]] || { echo "FAIL: no /usr/local/$file"; failed=1; }
done
# zsh finds completions below /usr/local only in site-functions.
[[ ! -e $work/usr/local/share/zsh/vendor-completions ]] ||
  { echo "FAIL: the zsh completion went to vendor-completions below /usr/local"; failed=1; }
# systemd runs the program where it is installed.
grep -qxF "ExecStart=/usr/local/bin/zelvoni-cli --delete-previous --keep-unchanged" \
  "$work/usr/local/lib/systemd/user/zelvoni-cli.service" ||
  { echo "FAIL: zelvoni-cli.service does not run /usr/local/bin/zelvoni-cli"; failed=1; }
# Installed, the program keeps its settings in the user's configuration folder, not beside
# itself in bin (the build folder's mark is not installed).
[[ ! -e $work/usr/local/bin/zelvoni.build-tree ]] ||
  { echo "FAIL: the build folder's mark was installed"; failed=1; }
settings=$(XDG_CONFIG_HOME="$work/config" "$work/usr/local/bin/zelvoni-cli" --show-settings | head -1)
[[ $settings == "# settings file $work/config/zelvoni/Zelvoni.ini "* ]] ||
  { echo "FAIL: the installed program's settings: $settings"; failed=1; }
exit $failed
