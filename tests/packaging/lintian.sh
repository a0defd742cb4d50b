#!/usr/bin/env bash
# Builds the two Debian packages from this build and runs lintian, Debian's package checker, on
# them: any error or warning fails. Usage: lintian.sh BUILD_DIR
set -euo pipefail
build=$(realpath "$1")
command -v lintian >/dev/null || { echo "skipped: lintian is not installed"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; exit 1; }
status=0
lintian --fail-on error,warning "$work"/zelvoni-cli_*.deb "$work"/zelvoni_*.deb \
  >"$work/lintian.log" 2>&1 || status=$?
# Run as root, as in CI, lintian remarks on it; that is no finding about the packages.
grep -v 'running with root privileges' "$work/lintian.log" || true
exit $status
