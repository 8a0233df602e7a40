#!/bin/sh
# Packs one Windows build into DIST/orvo-ARCH.zip: the two programs, the
# encoder library, the command-line tools and README.txt, debug information
# stripped. Needs zip.
#   packaging/windows/pack.sh BUILD_DIR ARCH DIST
set -eu
if [ $# -ne 3 ]; then
  echo "usage: $0 BUILD_DIR ARCH DIST" >&2
  exit 2
fi
build=$1 arch=$2 dist=$3
here=$(cd "$(dirname "$0")" && pwd)
case "$arch" in
  win32) strip=i686-w64-mingw32-strip ;;
  win64) strip=x86_64-w64-mingw32-strip ;;
  *) echo "$0: ARCH is win32 or win64" >&2; exit 2 ;;
esac
mkdir -p "$dist"
dist=$(cd "$dist" && pwd)
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir "$stage/orvo-$arch"
for file in bin/Airtally.exe bin/Layerforge.exe bin/Vendle2.Dll bin/layerforge-cli.exe \
            airtally/cli/airtally-cli.exe recdb/tool/recdb.exe; do
  if [ ! -f "$build/$file" ]; then
    echo "$0: $build/$file is missing" >&2
    exit 1
  fi
  cp "$build/$file" "$stage/orvo-$arch/"
  "$strip" --strip-debug "$stage/orvo-$arch/$(basename "$file")"
done
# Windows line ends for the text file.
sed 's/$/\r/' "$here/README.txt" >"$stage/orvo-$arch/README.txt"
rm -f "$dist/orvo-$arch.zip"
(cd "$stage" && zip -q -r "$dist/orvo-$arch.zip" "orvo-$arch")
echo "$dist/orvo-$arch.zip"
