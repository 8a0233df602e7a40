#!/bin/sh
# Checks the Debian package with lintian, installs it on this machine, tries
# every installed program from its installed place and removes the package
# again:
#   packaging/linux/test_package.sh orvo_VERSION_ARCH.deb SAMPLE.wav
# lintian finds no error and none of the warnings named below. Every program
# answers --version (with the package's version) and --help, the GTK programs
# without a display too, and has a man page; layerforge-cli converts
# SAMPLE.wav through the installed libvendle2.so; run by root without
# ORVO_HOME, the tools write nothing beside themselves and everything into
# root's configuration folder, and the first run's log states the settings in
# force; every document that a shipped man page, the unit or a document points
# to ships. After removal (purge) no file of the package is left. Needs root
# (skips with a message without it), lintian, and a machine where the
# package's dependencies are installed or can be.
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

here=$(cd "$(dirname "$0")" && pwd)
if ! command -v lintian >/dev/null 2>&1; then
  echo "FAIL: lintian is not installed (make deps installs it)" >&2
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

# Errors fail, and the warnings this package once had.
lintian --tag-display-limit 0 "$deb" >"$work/lintian" 2>&1 || true
cat "$work/lintian"
if grep -E '^E: ' "$work/lintian" >/dev/null; then fail "lintian reports errors"; fi
for tag in package-has-unnecessary-activation-of-ldconfig-trigger no-manual-page \
           binary-without-manpage extended-description-line-too-long \
           debian-changelog-file-missing no-changelog wrong-name-for-changelog-of-native-package; do
  if grep -E "^[EW]: [^ ]+: $tag( |\$)" "$work/lintian" >/dev/null; then fail "lintian: $tag"; fi
done

echo "Installing $deb"
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >"$work/apt.log" 2>&1 ||
  { cat "$work/apt.log" >&2; fail "apt-get install"; }
installed=1
dpkg-query -L "$name" >"$work/files"

for tool in airtally layerforge airtally-cli layerforge-cli recdb; do
  program=/usr/bin/$tool
  [ -x "$program" ] || fail "$program is not installed"
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$program" --version) || fail "$tool --version"
  [ "$out" = "$tool (Orvo) $version" ] || fail "$tool --version says \"$out\", not $version"
  env -u DISPLAY -u WAYLAND_DISPLAY "$program" --help >"$work/help" || fail "$tool --help"
  grep -qi "usage: $tool" "$work/help" || fail "$tool --help has no usage line"
  [ -f "/usr/share/man/man1/$tool.1.gz" ] || fail "no man page for $tool"
  man_text=$(gzip -dc "/usr/share/man/man1/$tool.1.gz")
  case "$man_text" in *".TH \"$(echo "$tool" | tr a-z A-Z)\" 1"*) ;; *) fail "$tool.1.gz is no man page" ;; esac
done
for tool in airtally layerforge airtally-cli layerforge-cli recdb; do
  gzip -dc "/usr/share/man/man1/$tool.1.gz" >"$work/page"
  for text in ".config/orvo" "/var/lib/orvo" "apt\\-get purge"; do
    grep -qF "$text" "$work/page" || fail "the man page of $tool does not name $text"
  done
done
[ -f /usr/lib/systemd/system/layerforge.service ] || fail "the service's unit is not installed"
grep -q '^ExecStart=/usr/bin/layerforge-cli' /usr/lib/systemd/system/layerforge.service ||
  fail "the unit does not start /usr/bin/layerforge-cli"
[ -f /usr/share/doc/"$name"/copyright ] || fail "no copyright file"

# Every document that a shipped text points to ships.
docs=$(grep "^/usr/share/doc/$name/.*\.md\$" "$work/files")
[ -n "$docs" ] || fail "no documents in /usr/share/doc/$name"
for doc in installing settings-and-outputs formats linux exports converter-safety; do
  [ -f "/usr/share/doc/$name/$doc.md" ] || fail "/usr/share/doc/$name/$doc.md does not ship"
done
# shellcheck disable=SC2086
python3 "$here/../user_docs.py" check $docs /usr/share/man/man1/airtally*.1.gz \
  /usr/share/man/man1/layerforge*.1.gz /usr/share/man/man1/recdb.1.gz \
  /usr/lib/systemd/system/layerforge.service || fail "a shipped text points to a file that does not ship"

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

# Run by root without ORVO_HOME: nothing beside the programs, everything in
# root's configuration folder (HOME points at a stand-in for /root).
[ "$(id -u)" -eq 0 ] || fail "not root"
ls -A /usr/bin /usr/lib/*/orvo >"$work/bin.before" 2>/dev/null
root_home="$work/root"
mkdir -p "$root_home" "$work/in" "$work/out"
cp "$sample" "$work/in/news.wav"
env -u ORVO_HOME -u XDG_CONFIG_HOME HOME="$root_home" /usr/bin/layerforge-cli --in "$work/in" \
  --out "$work/out" --once >"$work/first.log" 2>&1 || { cat "$work/first.log" >&2; fail "the first run"; }
grep -q "No saved settings in $root_home/.config/orvo/Layerforge.cnf: the defaults are in force" \
  "$work/first.log" || { cat "$work/first.log" >&2; fail "the first run does not say the defaults are in force"; }
grep -q "Settings: input folder $work/in, output folder $work/out, 32 kbit/s mono, outputs keep the input's extension, originals kept" \
  "$work/first.log" || { cat "$work/first.log" >&2; fail "the first run does not state the settings in force"; }
cp "$sample" "$work/in/music.wav"
env -u ORVO_HOME -u XDG_CONFIG_HOME HOME="$root_home" /usr/bin/layerforge-cli --in "$work/in" \
  --out "$work/out" --bitrate 256 --channels stereo --extension mp2 --save --once >"$work/second.log" 2>&1 ||
  { cat "$work/second.log" >&2; fail "the run with --save"; }
grep -q "Settings: input folder $work/in, output folder $work/out, 256 kbit/s stereo, outputs get the extension mp2" \
  "$work/second.log" || { cat "$work/second.log" >&2; fail "the saved settings are not the ones in force"; }
[ -s "$work/out/music.mp2" ] || fail "no music.mp2"
env -u ORVO_HOME -u XDG_CONFIG_HOME HOME="$root_home" /usr/bin/airtally-cli --logs "$work/in" \
  --from 1/1/2002 --to 1/1/2002 --save >"$work/airtally.log" 2>&1 ||
  { cat "$work/airtally.log" >&2; fail "airtally-cli --save"; }
for file in Layerforge.cnf Layerforge.marks Orvo.cnf; do
  [ -f "$root_home/.config/orvo/$file" ] || fail "$file is not in root's configuration folder"
done
ls -A /usr/bin /usr/lib/*/orvo >"$work/bin.after" 2>/dev/null
diff "$work/bin.before" "$work/bin.after" >&2 || fail "the programs wrote beside themselves"
for left in /usr/bin/Layerforge.cnf /usr/bin/Orvo.cnf /usr/bin/mpegdecoded.lock /usr/bin/mpegdecoded.tmp \
            /usr/bin/Layerforge.marks; do
  [ ! -e "$left" ] || fail "$left was written"
done
echo "Run as root, the tools kept their files in root's configuration folder"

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
