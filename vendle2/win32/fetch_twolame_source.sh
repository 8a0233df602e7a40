#!/bin/sh
# Fetches twolame's source package from Debian and unpacks it into DEST, for
# the Windows build of the encoder library:
#   vendle2/win32/fetch_twolame_source.sh DEST [PACKAGE_DIR]
# With PACKAGE_DIR, the source package's files as fetched (.dsc and tarballs)
# are kept there: the Windows zips ship beside them, as twolame's licence asks.
# apt reads a private sources list (deb-src of the machine's Debian release)
# and keeps its package lists in a temporary folder, so the machine's own apt
# configuration is not changed. Needs dpkg-dev (dpkg-source) for unpacking.
# Does nothing when DEST already holds the unpacked sources.
set -eu
dest=${1:?usage: $0 DEST [PACKAGE_DIR]}
package_dir=${2:-}
case "$dest" in /*) ;; *) dest=$(pwd)/$dest ;; esac
case "$package_dir" in /* | '') ;; *) package_dir=$(pwd)/$package_dir ;; esac
if [ -f "$dest/libtwolame/twolame.h" ] &&
   { [ -z "$package_dir" ] || ls "$package_dir"/twolame_*.dsc >/dev/null 2>&1; }; then
  exit 0
fi
. /etc/os-release
suite=${VERSION_CODENAME:?no VERSION_CODENAME in /etc/os-release}
mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/lists/partial" "$work/unpack"
echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror $suite main" \
  >"$work/sources.list"
# apt's download helper runs as _apt unless told otherwise; it must reach the folders.
chmod 755 "$work" "$work/lists" "$work/lists/partial" "$work/unpack"
set -- -o Dir::Etc::sourcelist="$work/sources.list" -o Dir::Etc::sourceparts=- \
       -o Dir::State::Lists="$work/lists" -o APT::Sandbox::User=root -qq
apt-get "$@" update
(cd "$work/unpack" && apt-get "$@" source twolame >/dev/null)
src=$(find "$work/unpack" -mindepth 1 -maxdepth 1 -type d -name 'twolame-*' | head -n 1)
if [ -z "$src" ] || [ ! -f "$src/libtwolame/twolame.h" ]; then
  echo "$0: no twolame sources unpacked" >&2
  exit 1
fi
mkdir -p "$(dirname "$dest")"
rm -rf "$dest"
mv "$src" "$dest"
if [ -n "$package_dir" ]; then
  rm -rf "$package_dir"
  mkdir -p "$package_dir"
  find "$work/unpack" -maxdepth 1 -type f -name 'twolame_*' -exec cp {} "$package_dir/" \;
  if ! ls "$package_dir"/twolame_*.dsc >/dev/null 2>&1; then
    echo "$0: no source package files fetched" >&2
    exit 1
  fi
fi
