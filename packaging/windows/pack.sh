#!/bin/sh
# Packs one Windows build into DIST/orvo-VERSION-ARCH.zip: the two programs,
# the encoder library, the command-line tools, README.txt and the licences
# (Orvo's, the third-party list, the LGPL 2.1 of twolame and libsoxr, the
# notices of libebur128 and libsoxr and those of the statically linked
# mingw-w64 runtime), debug information stripped, and the documents for users
# in its docs folder. The version is the build's (CMakeLists.txt's project()).
# Puts beside the zip the source packages of twolame (compiled into
# Vendle2.Dll), libebur128 and libsoxr (compiled into the programs) as fetched,
# and orvo-VERSION-source.zip, the source of the release with that of the
# encoder library. Checks each file's resources (version, manifest) first.
# Needs zip and python3.
#   packaging/windows/pack.sh BUILD_DIR ARCH DIST
set -eu
if [ $# -ne 3 ]; then
  echo "usage: $0 BUILD_DIR ARCH DIST" >&2
  exit 2
fi
build=$1 arch=$2 dist=$3
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
case "$arch" in
  win32) strip=i686-w64-mingw32-strip ;;
  win64) strip=x86_64-w64-mingw32-strip ;;
  *) echo "$0: ARCH is win32 or win64" >&2; exit 2 ;;
esac
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
if [ -z "$version" ]; then
  echo "$0: no project version in $build/CMakeCache.txt" >&2
  exit 1
fi
# A cache entry of the build: cached NAME.
cached() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
# The folder of a library's source package as fetched (cmake/OrvoDebianSource.cmake).
source_package() {
  dir=$(cached "ORVO_$1_PACKAGE")
  if [ -z "$dir" ] || ! ls "$dir/$2"_*.dsc >/dev/null 2>&1; then
    echo "$0: $2's source package is not in the build (${dir:-none}); configure again" >&2
    exit 1
  fi
  echo "$dir"
}
package_dir=$(source_package TWOLAME twolame)
ebur128_package=$(source_package EBUR128 libebur128)
soxr_package=$(source_package SOXR libsoxr)
twolame_source=$(cached ORVO_TWOLAME_SOURCE)
ebur128_source=$(cached ORVO_EBUR128_SOURCE)
soxr_source=$(cached ORVO_SOXR_SOURCE)
mkdir -p "$dist"
dist=$(cd "$dist" && pwd)
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
name=orvo-$version-$arch
mkdir "$stage/$name"
for file in bin/Airtally.exe bin/Layerforge.exe bin/Vendle2.Dll bin/layerforge-cli.exe \
            airtally/cli/airtally-cli.exe recdb/tool/recdb.exe; do
  if [ ! -f "$build/$file" ]; then
    echo "$0: $build/$file is missing" >&2
    exit 1
  fi
  cp "$build/$file" "$stage/$name/"
  "$strip" --strip-debug "$stage/$name/$(basename "$file")"
done
python3 "$here/check_resources.py" "$version" "$stage/$name"/*.exe "$stage/$name/Vendle2.Dll"

# Text files with Windows line ends. The documents for users go into docs as
# .txt (packaging/user_docs.py: builders' sections left out, pointers made to
# name the shipped files).
crlf() { sed 's/\r$//; s/$/\r/' "$1" >"$stage/$name/$2"; }
crlf "$here/README.txt" README.txt
crlf "$top/LICENSE" LICENSE.txt
docs=$(grep '^[a-z]' "$top/packaging/user_docs.list" | sed "s|.*|$top/docs/&.md|")
# shellcheck disable=SC2086
python3 "$top/packaging/user_docs.py" make --format txt --known "$top/docs" \
  "$stage/$name/docs" $docs
python3 "$top/packaging/user_docs.py" make --format txt --known "$top/docs" --docs-prefix 'docs\' \
  "$stage/$name" "$top/CHANGELOG.md" "$top/THIRD-PARTY.md"
# The LGPL 2.1 (of twolame and libsoxr) as twolame's sources carry it, else
# Debian's copy.
if [ -f "$twolame_source/COPYING" ]; then
  crlf "$twolame_source/COPYING" LGPL-2.1.txt
else
  crlf /usr/share/common-licenses/LGPL-2.1 LGPL-2.1.txt
fi
grep -q "LESSER GENERAL PUBLIC LICENSE" "$stage/$name/LGPL-2.1.txt" &&
  grep -q "Version 2.1" "$stage/$name/LGPL-2.1.txt" || {
  echo "$0: LGPL-2.1.txt is not the LGPL 2.1" >&2
  exit 1
}
# The notices of the audio libraries compiled into the programs: libebur128's
# licence with that of the queue header it brings for mingw-w64; libsoxr's
# licence with those of the two FFT and Bessel function files compiled in.
# The notice that opens a source file: its first comment, up to the line that
# names the package's home where there is one (what follows in fft4g.c
# describes the functions).
opening_comment() { sed -n '1,/\*\/\|Package home:/p' "$1"; }
notice() {
  for part in "$@"; do
    if [ ! -f "$part" ]; then
      echo "$0: $part is missing" >&2
      exit 1
    fi
  done
  for part in "$@"; do
    case "$part" in *.c | *.h) opening_comment "$part" ;; *) cat "$part" ;; esac
    echo
  done
}
notice "$ebur128_source/COPYING" "$ebur128_source/ebur128/queue/sys/queue.h" \
  >"$stage/libebur128.tmp"
crlf "$stage/libebur128.tmp" LIBEBUR128-LICENSE.txt
notice "$soxr_source/LICENCE" "$soxr_source/src/fft4g.c" "$soxr_source/src/dbesi0.c" \
  >"$stage/libsoxr.tmp"
crlf "$stage/libsoxr.tmp" LIBSOXR-LICENCE.txt
rm -f "$stage/libebur128.tmp" "$stage/libsoxr.tmp"

runtime_notice=/usr/share/doc/mingw-w64-common/copyright
if [ ! -f "$runtime_notice" ]; then
  echo "$0: $runtime_notice is missing (mingw-w64-common)" >&2
  exit 1
fi
crlf "$runtime_notice" MINGW-W64-RUNTIME.txt

# Every document a text of the zip points to is in the zip.
python3 "$top/packaging/user_docs.py" check --ext txt --docs-dir "$stage/$name" \
  "$stage/$name"/*.txt "$stage/$name"/docs/*.txt || {
  echo "$0: a text of the zip points to a file that is not in it" >&2
  exit 1
}

rm -f "$dist/$name.zip"
(cd "$stage" && zip -q -r "$dist/$name.zip" "$name")
cp "$package_dir"/twolame_* "$ebur128_package"/libebur128_* "$soxr_package"/libsoxr_* "$dist/"

# The source of the release beside the zips: every file git knows in the
# source tree as it is now (what was compiled), else the tree without build
# and dist folders.
source_name=orvo-$version-source
rm -f "$dist/$source_name.zip"
python3 - "$top" "$dist/$source_name.zip" "$source_name" <<'PY'
import os, subprocess, sys, zipfile
top, out, prefix = sys.argv[1:]
try:
    names = subprocess.run(["git", "-C", top, "ls-files", "-z"], check=True,
                           capture_output=True).stdout.decode().split("\0")
except (OSError, subprocess.CalledProcessError):
    names = []
    for folder, dirs, files in os.walk(top):
        dirs[:] = [d for d in dirs if d not in (".git", "build", "dist")]
        names += [os.path.relpath(os.path.join(folder, f), top) for f in files]
with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
    for n in sorted(x for x in names if x and os.path.isfile(os.path.join(top, x))):
        z.write(os.path.join(top, n), prefix + "/" + n)
PY
echo "$dist/$name.zip"
echo "$dist/$source_name.zip"
ls "$package_dir" "$ebur128_package" "$soxr_package" | grep -v -e ':$' -e '^$' | sed "s|^|$dist/|"
