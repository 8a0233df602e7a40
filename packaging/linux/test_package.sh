#!/bin/sh
# Installs the Debian package on this machine, tries every installed program
# from its installed place and removes the package again:
#   packaging/linux/test_package.sh orvo_VERSION_ARCH.deb SAMPLE.wav
# Each command-line tool answers --version (with the package's version) and
# --help; the GTK programs are present; layerforge-cli converts SAMPLE.wav
# through the installed libvendle2.so; the man pages and the service are in
# place. After removal (purge) no file of the package is left. Needs root
# (skips with a message without it) and a machine where the package's
# dependencies are installed or can be.
set -eu
if [ $# -ne 2 ]; then
  echo "usage: $0 PACKAGE.deb SAMPLE.wav" >&2
  exit 2
fi
deb=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
sample=$2
if [ "$(id -u)" -ne 0 ]; then
  echo "$0: skipped: installing a package needs root"
  exit 0
fi
name=$(dpkg-deb -f "$deb" Package)
version=$(dpkg-deb -f "$deb" Version)
if dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q "install ok installed"; then
  echo "$0: $name is already installed here; not touching it" >&2
  exit 1
fi

work=$(mktemp -d)
installed=0
cleanup() {
  if [ "$installed" -eq 1 ]; then
    dpkg --purge "$name" >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

echo "Installing $deb"
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >"$work/apt.log" 2>&1 ||
  { cat "$work/apt.log" >&2; fail "apt-get install"; }
installed=1
dpkg-query -L "$name" >"$work/files"

for tool in airtally-cli layerforge-cli recdb; do
  program=/usr/bin/$tool
  [ -x "$program" ] || fail "$program is not installed"
  out=$("$program" --version) || fail "$tool --version"
  [ "$out" = "$tool (Orvo) $version" ] || fail "$tool --version says \"$out\", not $version"
  "$program" --help >"$work/help" || fail "$tool --help"
  grep -qi "usage: $tool" "$work/help" || fail "$tool --help has no usage line"
  [ -f "/usr/share/man/man1/$tool.1.gz" ] || fail "no man page for $tool"
  man_text=$(gzip -dc "/usr/share/man/man1/$tool.1.gz")
  case "$man_text" in *".TH \"$(echo "$tool" | tr a-z A-Z)\" 1"*) ;; *) fail "$tool.1.gz is no man page" ;; esac
done
for program in /usr/bin/airtally /usr/bin/layerforge; do
  [ -x "$program" ] || fail "$program is not installed"
done
[ -f /usr/lib/systemd/system/layerforge.service ] || fail "the service's unit is not installed"
grep -q '^ExecStart=/usr/bin/layerforge-cli' /usr/lib/systemd/system/layerforge.service ||
  fail "the unit does not start /usr/bin/layerforge-cli"
[ -f /usr/share/doc/"$name"/copyright ] || fail "no copyright file"

# A conversion through the installed encoder library: the program finds it on
# its run path, without help from the environment. The loader's trace names
# the file it opened.
library=$(grep '/libvendle2\.so$' "$work/files" | head -n 1)
[ -n "$library" ] || fail "libvendle2.so is not in the package"
mkdir "$work/home"
env -u LD_LIBRARY_PATH ORVO_HOME="$work/home" LD_DEBUG=libs LD_DEBUG_OUTPUT="$work/ld" \
  /usr/bin/layerforge-cli --channels stereo --bitrate 128 convert "$sample" "$work/out.mp2" \
  >"$work/convert.log" 2>&1 || { cat "$work/convert.log" >&2; fail "the conversion failed"; }
grep -q "encoded Ok" "$work/convert.log" || { cat "$work/convert.log" >&2; fail "no conversion line"; }
[ -s "$work/out.mp2" ] || fail "the conversion wrote nothing"
loaded=$(sed -n 's/.*calling init: \(.*libvendle2\.so\)$/\1/p' "$work"/ld.* | head -n 1)
[ -n "$loaded" ] || fail "the conversion loaded no libvendle2.so"
[ "$(readlink -f "$loaded")" = "$(readlink -f "$library")" ] ||
  fail "the conversion loaded $loaded, not $library"
sync_bytes=$(head -c 2 "$work/out.mp2" | od -An -tx1 | tr -d ' \n')
case "$sync_bytes" in fff*) ;; *) fail "the output does not begin with an MPEG frame ($sync_bytes)" ;; esac
echo "Installed programs answer; the conversion used $library"

echo "Removing $name"
dpkg --purge "$name" >"$work/purge.log" 2>&1 || { cat "$work/purge.log" >&2; fail "dpkg --purge"; }
installed=0
left=""
while IFS= read -r path; do
  case "$path" in /. | "") continue ;; esac
  if [ -d "$path" ] && [ ! -L "$path" ]; then
    # Folders of the system stay; folders of the package's own must go.
    case "$path" in */orvo | */orvo/*) left="$left $path" ;; esac
  elif [ -e "$path" ] || [ -L "$path" ]; then
    left="$left $path"
  fi
done <"$work/files"
[ -z "$left" ] || fail "left after removal:$left"
if dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q "install ok installed"; then
  fail "dpkg still knows $name"
fi
echo "ok: $name $version installed, tried and removed without a trace"
