#!/usr/bin/env bash
# Builds the two Debian packages from this build into a temporary folder and checks what each
# holds and declares: zelvoni-cli with the command-line program and everything it needs, and
# nothing of Qt or X in it or in what it depends on; zelvoni with the dialog, depending on
# zelvoni-cli; no file in both; the programs stripped; the fields dpkg and apt read; the
# software-centre description with its desktop entry; changelogs that name the version.
# Usage: package.sh BUILD_DIR VERSION
set -euo pipefail
build=$(realpath "$1")
version=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; exit 1; }
arch=$(dpkg --print-architecture)
cli="$work/zelvoni-cli_${version}_${arch}.deb"
dialog="$work/zelvoni_${version}_${arch}.deb"
for deb in "$cli" "$dialog"; do
  [[ -f $deb ]] || { echo "FAIL: no $(basename "$deb"); cpack made:"; ls "$work"; exit 1; }
done

failed=0
fail() { echo "FAIL: $*"; failed=1; }
files() { dpkg-deb -c "$1" | awk '$1 !~ /^d/ {print $NF}' | sort; }
field() { dpkg-deb -f "$1" "$2"; }
# What must never come with the command-line program: Qt, X, Wayland, GL, GTK.
desktop='(qt|libx11|libxcb|libxext|libxrender|libxkb|libgl|libegl|libwayland|libgtk|libgdk|x11-|xserver)'

expect_files() {
  local deb=$1; shift
  local contents; contents=$(files "$deb")
  for file in "$@"; do
    grep -qxF "$file" <<<"$contents" || fail "$(basename "$deb") lacks $file"
  done
  # Everything lies below /usr, nothing in /usr/local or the build tree.
  local outside; outside=$(grep -v '^\./usr/' <<<"$contents" || true)
  [[ -z $outside ]] || fail "$(basename "$deb") has files outside /usr: $outside"
}

expect_files "$cli" \
  ./usr/bin/zelvoni-cli \
  ./usr/share/man/man1/zelvoni-cli.1.gz ./usr/share/man/man5/zelvoni.ini.5.gz \
  ./usr/share/bash-completion/completions/zelvoni-cli \
  ./usr/share/zsh/vendor-completions/_zelvoni-cli \
  ./usr/share/fish/vendor_completions.d/zelvoni-cli.fish \
  ./usr/lib/systemd/user/{zelvoni-watch.service,zelvoni-cli.service,zelvoni-cli.timer} \
  ./usr/share/doc/zelvoni-cli/{README.md,LICENSE,copyright,changelog.gz}
expect_files "$dialog" \
  ./usr/bin/zelvoni \
  ./usr/share/zelvoni/readme.htm \
  ./usr/share/zelvoni/translations/zelvoni_{de,fr}.qm \
  ./usr/share/applications/example.brentmoor.Zelvoni.desktop \
  ./usr/share/metainfo/example.brentmoor.Zelvoni.metainfo.xml \
  ./usr/share/icons/hicolor/scalable/apps/zelvoni.svg \
  ./usr/share/icons/hicolor/{16x16,22x22,24x24,32x32,48x48,64x64,128x128,256x256}/apps/zelvoni.png \
  ./usr/share/man/man1/zelvoni.1.gz \
  ./usr/share/doc/zelvoni/{copyright,changelog.gz}
# Each file has one package.
both=$(comm -12 <(files "$cli") <(files "$dialog"))
[[ -z $both ]] || fail "files in both packages: $both"
# The command-line package carries nothing of the desktop.
desktop_files=$(files "$cli" | grep -E 'applications|icons|metainfo|/zelvoni$|\.qm$|readme\.htm' || true)
[[ -z $desktop_files ]] || fail "zelvoni-cli carries the dialog's files: $desktop_files"

for deb in "$cli" "$dialog"; do
  name=$(basename "$deb")
  [[ $(field "$deb" Version) == "$version" ]] || fail "$name Version: $(field "$deb" Version)"
  [[ $(field "$deb" Architecture) == "$arch" ]] || fail "$name Architecture: $(field "$deb" Architecture)"
  [[ -n $(field "$deb" Maintainer) ]] || fail "$name has no Maintainer"
  [[ $(field "$deb" Description) == "automatic M3U playlist generator, "* ]] ||
    fail "$name Description: $(field "$deb" Description | head -1)"
done
[[ $(field "$cli" Package) == zelvoni-cli ]] || fail "Package: $(field "$cli" Package)"
[[ $(field "$dialog" Package) == zelvoni ]] || fail "Package: $(field "$dialog" Package)"
[[ $(field "$dialog" Recommends) == *xdg-utils* ]] || fail "Recommends: $(field "$dialog" Recommends)"

# Dependencies computed from the binaries name the libraries they link (Boost's are linked
# in); the dialog needs the command-line program of its own version.
cli_depends=$(field "$cli" Depends)
for lib in libc6 libstdc++6 libtag1v5; do
  [[ $cli_depends == *"$lib"* ]] || fail "zelvoni-cli Depends lacks $lib: $cli_depends"
done
[[ $cli_depends != *libboost* ]] || fail "zelvoni-cli depends on Boost's libraries: $cli_depends"
! grep -qiE "$desktop" <<<"$cli_depends" || fail "zelvoni-cli depends on the desktop: $cli_depends"
dialog_depends=$(field "$dialog" Depends)
for lib in "zelvoni-cli (= $version)" libqt6widgets6 qt6-qpa-plugins; do
  [[ $dialog_depends == *"$lib"* ]] || fail "zelvoni Depends lacks $lib: $dialog_depends"
done

# All that zelvoni-cli pulls in, as apt resolves it, holds no desktop library.
names=$(sed -E 's/\([^)]*\)//g; s/[,|]/ /g' <<<"$cli_depends")
# shellcheck disable=SC2086
if closure=$(apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts \
    --no-breaks --no-replaces --no-enhances $names 2>/dev/null | grep -v '^ ' | sort -u) &&
    [[ -n $closure ]]; then
  found=$(grep -E "^$desktop" <<<"$closure" || true)
  [[ -z $found ]] || fail "zelvoni-cli's dependencies pull in: $found"
else
  echo "note: apt has no package lists here; the dependency closure is not checked"
fi

dpkg-deb -x "$cli" "$work/root"
dpkg-deb -x "$dialog" "$work/root"
for program in zelvoni zelvoni-cli; do
  file -b "$work/root/usr/bin/$program" | grep -q ', stripped' ||
    fail "$program is not stripped: $(file -b "$work/root/usr/bin/$program")"
done
# The libraries the program loads: none of the desktop's.
linked=$(ldd "$work/root/usr/bin/zelvoni-cli" | awk '{print $1}')
found=$(grep -iE "libQt|libX|libxcb|libGL|libEGL|libwayland|libgtk|libgdk" <<<"$linked" || true)
[[ -z $found ]] || fail "zelvoni-cli loads $found"
# The systemd units run the program the package installs.
grep -qxF "ExecStart=/usr/bin/zelvoni-cli --watch" "$work/root/usr/lib/systemd/user/zelvoni-watch.service" ||
  fail "zelvoni-watch.service does not run /usr/bin/zelvoni-cli"
# The software-centre description and the desktop entry it launches, as installed together.
appstreamcli validate-tree --no-net "$work/root" >"$work/tree.log" 2>&1 ||
  { cat "$work/tree.log"; fail "appstreamcli validate-tree refuses the installed tree"; }
for doc in zelvoni zelvoni-cli; do
  changelog_version=$(gzip -dc "$work/root/usr/share/doc/$doc/changelog.gz" |
    dpkg-parsechangelog -l - -S Version)
  [[ $changelog_version == "$version" ]] ||
    fail "$doc's changelog's newest entry is $changelog_version, the package is $version"
  grep -q '^License: MIT' "$work/root/usr/share/doc/$doc/copyright" ||
    fail "$doc's copyright file names no MIT licence"
  grep -q 'Permission is hereby granted' "$work/root/usr/share/doc/$doc/copyright" ||
    fail "$doc's copyright file lacks the licence text"
done

exit $failed
