#!/usr/bin/env bash
# Installs the Debian packages Zelvoni needs to build, test and run, skipping those already
# present. Uses sudo when not run as root. With --fuzz it also installs clang and its libFuzzer
# runtime, which only scripts/fuzz.sh needs.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libboost-dev libboost-filesystem-dev libboost-program-options-dev
  libtag1-dev
  # zelvoni-cli's JSON output (header-only)
  nlohmann-json3-dev
  qt6-base-dev
  # Qt Linguist's tools build the translations; Qt's own translations show its dialogs' texts
  qt6-tools-dev qt6-l10n-tools qt6-translations-l10n
  libgtest-dev libgmock-dev
  # encoders that make the tagged media fixtures of the tests and benchmarks
  lame flac vorbis-tools
  # the tools the packaging checks run: desktop entry, software-centre description, manual
  # pages, shell completion, and the Debian package with its computed dependencies
  desktop-file-utils appstream man-db bash-completion zsh fish dpkg-dev file
  # Debian's package checker, and rpmbuild with its checker for the .rpm packages
  lintian rpm rpmlint
  # systemd-analyze, which verifies the systemd user units (about 20 MB with its libraries;
  # already there on most Debian machines)
  systemd
  # at run time: Help and the About dialog's links open through xdg-open
  xdg-utils
  # kills a run half-way through a playlist in the tests
  strace
  # setpriv, with which tests run as root drop to an unprivileged user
  util-linux
)
if [ "${1:-}" = "--fuzz" ]; then
  packages+=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
