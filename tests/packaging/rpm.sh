#!/usr/bin/env bash
# Builds the two RPM packages from this build, lists their files and checks them against the
# Debian packages' split: zelvoni-cli without the desktop, zelvoni requiring zelvoni-cli of its
# version. With --lint, runs rpmlint on them instead, with the project's settings for it.
# Usage: rpm.sh BUILD_DIR VERSION [--lint]
set -euo pipefail
build=$(realpath "$1")
version=$2
lint=${3:-}
here=$(dirname "$(realpath "$0")")
command -v rpmbuild >/dev/null || { echo "skipped: rpmbuild (package rpm) is not installed"; exit 77; }
if [[ $lint == --lint ]]; then
  command -v rpmlint >/dev/null || { echo "skipped: rpmlint is not installed"; exit 77; }
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cpack --config "$build/CPackConfig.cmake" -G RPM -B "$work" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; exit 1; }
cli=$(echo "$work"/zelvoni-cli-"$version"-*.rpm)
dialog=$(echo "$work"/zelvoni-"$version"-*.rpm)
for package in "$cli" "$dialog"; do
  [[ -f $package ]] || { echo "FAIL: no $(basename "$package"); cpack made:"; ls "$work"; exit 1; }
done

if [[ $lint == --lint ]]; then
  rpmlint -c "$here/rpmlint.toml" "$cli" "$dialog" >"$work/lint.log" 2>&1 ||
    { cat "$work/lint.log"; exit 1; }
  summary=$(grep 'packages and' "$work/lint.log")
  echo "$summary"
  [[ $summary == *" 0 errors, 0 warnings"* ]] || { cat "$work/lint.log"; exit 1; }
  exit 0
fi

failed=0
fail() { echo "FAIL: $*"; failed=1; }
rpmfiles() { rpm -qpl "$1" 2>/dev/null; }
echo "zelvoni-cli:"; rpmfiles "$cli" | sed 's/^/  /'
echo "zelvoni:"; rpmfiles "$dialog" | sed 's/^/  /'
for file in /usr/bin/zelvoni-cli /usr/share/man/man1/zelvoni-cli.1.gz \
  /usr/share/man/man5/zelvoni.ini.5.gz /usr/share/bash-completion/completions/zelvoni-cli \
  /usr/share/doc/zelvoni-cli/copyright; do
  rpmfiles "$cli" | grep -qxF "$file" || fail "zelvoni-cli.rpm lacks $file"
done
for file in /usr/bin/zelvoni /usr/share/applications/example.brentmoor.Zelvoni.desktop \
  /usr/share/zelvoni/readme.htm /usr/share/man/man1/zelvoni.1.gz; do
  rpmfiles "$dialog" | grep -qxF "$file" || fail "zelvoni.rpm lacks $file"
done
both=$(comm -12 <(rpmfiles "$cli" | grep -v '^/usr/lib/.build-id' | sort) \
  <(rpmfiles "$dialog" | grep -v '^/usr/lib/.build-id' | sort))
[[ -z $both ]] || fail "files in both packages: $both"
# Folders every system owns belong to no package of ours.
for folder in /usr/share/man /usr/share/man/man1 /usr/share/icons/hicolor /usr/share/applications; do
  rpmfiles "$dialog" | grep -qxF "$folder" && fail "zelvoni.rpm owns $folder"
  rpmfiles "$cli" | grep -qxF "$folder" && fail "zelvoni-cli.rpm owns $folder"
done
requires=$(rpm -qpR "$cli" 2>/dev/null)
found=$(grep -iE 'libQt|libX|libxcb|libGL|libwayland|libgtk' <<<"$requires" || true)
[[ -z $found ]] || fail "zelvoni-cli.rpm requires $found"
grep -q 'libtag.so' <<<"$requires" || fail "zelvoni-cli.rpm does not require TagLib: $requires"
rpm -qpR "$dialog" 2>/dev/null | grep -qxF "zelvoni-cli = $version" ||
  fail "zelvoni.rpm does not require zelvoni-cli = $version"
exit $failed
