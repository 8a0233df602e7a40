#!/bin/sh
# Fetches a source package from Debian and unpacks it into DEST, for the
# Windows builds of the libraries that the programs compile in (twolame in the
# encoder library, libebur128 and libsoxr in the audio module):
#   cmake/fetch_debian_source.sh PACKAGE MARKER DEST [PACKAGE_DIR]
# MARKER is a file of the unpacked sources (relative to DEST) that shows they
# are there. With PACKAGE_DIR, the source package's files as fetched (.dsc and
# tarballs) are kept there: the Windows zips ship beside them, as the
# libraries' licences ask. apt reads a private sources list (deb-src of the
# machine's Debian release) and keeps its package lists in a temporary folder,
# so the machine's own apt configuration is not changed. Needs dpkg-dev
# (dpkg-source) for unpacking. Does nothing when DEST already holds the
# unpacked sources (and PACKAGE_DIR the package).
set -eu
usage="usage: $0 PACKAGE MARKER DEST [PACKAGE_DIR]"
package=${1:?$usage}
marker=${2:?$usage}
dest=${3:?$usage}
package_dir=${4:-}
case "$dest" in /*) ;; *) dest=$(pwd)/$dest ;; esac
case "$package_dir" in /* | '') ;; *) package_dir=$(pwd)/$package_dir ;; esac
if [ -f "$dest/$marker" ] &&
   { [ -z "$package_dir" ] || ls "$package_dir/${package}"_*.dsc >/dev/null 2>&1; }; then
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
# When the Debian part of a package cannot be fetched, the package's upstream
# tarball (what Debian took unchanged) and its .dsc are fetched alone and the
# tarball unpacked as it is, without Debian's changes; said on stderr.
if ! (cd "$work/unpack" && apt-get "$@" source "$package" >/dev/null); then
  echo "$0: $package: Debian's full source package not fetched; using its upstream tarball" >&2
  rm -rf "$work/unpack" && mkdir "$work/unpack" && chmod 755 "$work/unpack"
  (cd "$work/unpack" && apt-get "$@" source --dsc-only "$package" >/dev/null &&
     apt-get "$@" source --tar-only "$package" >/dev/null)
  for tarball in "$work/unpack/${package}"_*.orig.tar.*; do
    tar -xf "$tarball" -C "$work/unpack"
  done
fi
src=$(find "$work/unpack" -mindepth 1 -maxdepth 1 -type d -name "$package-*" | head -n 1)
if [ -z "$src" ] || [ ! -f "$src/$marker" ]; then
  echo "$0: no $package sources unpacked" >&2
  exit 1
fi
mkdir -p "$(dirname "$dest")"
rm -rf "$dest"
mv "$src" "$dest"
if [ -n "$package_dir" ]; then
  rm -rf "$package_dir"
  mkdir -p "$package_dir"
  find "$work/unpack" -maxdepth 1 -type f -name "${package}_*" -exec cp {} "$package_dir/" \;
  if ! ls "$package_dir/${package}"_*.dsc >/dev/null 2>&1; then
    echo "$0: no source package files of $package fetched" >&2
    exit 1
  fi
fi
