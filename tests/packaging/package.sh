#!/usr/bin/env bash
# Builds the Debian package from this build into a temporary folder and checks what it holds
# and declares: the programs stripped, every installed file in place under /usr, the fields
# dpkg and apt read, the software-centre description with its desktop entry, and a changelog
# that names the package's version.
# Usage: package.sh BUILD_DIR VERSION
set -euo pipefail
build=$(realpath "$1")
version=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; exit 1; }
arch=$(dpkg --print-architecture)
deb="$work/zelvoni_${version}_${arch}.deb"
if [[ ! -f $deb ]]; then
  echo "FAIL: no $(basename "$deb"); cpack made:"; ls "$work"; exit 1
fi

failed=0
fail() { echo "FAIL: $*"; failed=1; }

contents=$(dpkg-deb -c "$deb" | awk '{print $NF}')
for file in \
  ./usr/bin/zelvoni ./usr/bin/zelvoni-cli \
  ./usr/share/zelvoni/readme.htm \
  ./usr/share/zelvoni/translations/zelvoni_{de,fr}.qm \
  ./usr/share/applications/example.brentmoor.Zelvoni.desktop \
  ./usr/share/metainfo/example.brentmoor.Zelvoni.metainfo.xml \
  ./usr/share/icons/hicolor/scalable/apps/zelvoni.svg \
  ./usr/share/icons/hicolor/{16x16,22x22,24x24,32x32,48x48,64x64,128x128,256x256}/apps/zelvoni.png \
  ./usr/share/man/man1/zelvoni-cli.1.gz ./usr/share/man/man1/zelvoni.1.gz \
  ./usr/share/bash-completion/completions/zelvoni-cli \
  ./usr/share/zsh/vendor-completions/_zelvoni-cli \
  ./usr/share/fish/vendor_completions.d/zelvoni-cli.fish \
  ./usr/share/doc/zelvoni/{README.md,LICENSE,copyright,changelog.gz}; do
  grep -qxF "$file" <<<"$contents" || fail "the package lacks $file"
done
# Everything lies below /usr, nothing in /usr/local or the build tree.
outside=$(grep -v '^\./$' <<<"$contents" | grep -v '^\./usr/' || true)
[[ -z $outside ]] || fail "files outside /usr: $outside"

field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == zelvoni ]] || fail "Package: $(field Package)"
[[ $(field Version) == "$version" ]] || fail "Version: $(field Version), expected $version"
[[ $(field Architecture) == "$arch" ]] || fail "Architecture: $(field Architecture)"
[[ $(field Recommends) == *xdg-utils* ]] || fail "Recommends: $(field Recommends)"
[[ -n $(field Maintainer) ]] || fail "no Maintainer"
[[ -n $(field Description) ]] || fail "no Description"
# Dependencies computed from the binaries name the libraries they link.
depends=$(field Depends)
for lib in libc6 libstdc++6 libqt6widgets6 libtag1v5 libboost-filesystem1 qt6-qpa-plugins; do
  [[ $depends == *"$lib"* ]] || fail "Depends lacks $lib: $depends"
done

dpkg-deb -x "$deb" "$work/root"
for program in zelvoni zelvoni-cli; do
  file -b "$work/root/usr/bin/$program" | grep -q ', stripped' ||
    fail "$program is not stripped: $(file -b "$work/root/usr/bin/$program")"
done
# The software-centre description and the desktop entry it launches, as installed together.
appstreamcli validate-tree --no-net "$work/root" >"$work/tree.log" 2>&1 ||
  { cat "$work/tree.log"; fail "appstreamcli validate-tree refuses the installed tree"; }
changelog_version=$(gzip -dc "$work/root/usr/share/doc/zelvoni/changelog.gz" |
  dpkg-parsechangelog -l - -S Version)
[[ $changelog_version == "$version" ]] ||
  fail "the changelog's newest entry is $changelog_version, the package is $version"
grep -q '^License: MIT' "$work/root/usr/share/doc/zelvoni/copyright" ||
  fail "the copyright file names no MIT licence"
grep -q 'Permission is hereby granted' "$work/root/usr/share/doc/zelvoni/copyright" ||
  fail "the copyright file lacks the licence text"

exit $failed
