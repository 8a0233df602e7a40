#!/bin/sh
# Usage: run_in_locale.sh LOCALE FOLDER COMMAND...
# Compiles LOCALE (for example de_DE, a language that writes a decimal comma)
# with UTF-8 into FOLDER/locale and runs COMMAND with it as the whole
# environment's language, so that a test can show that numbers in files and
# logs do not follow the desktop's language. Needs localedef and Debian's
# locales package (the locale sources).
set -eu
name=$1
folder=$2
shift 2
mkdir -p "$folder/locale"
localedef -c -i "$name" -f UTF-8 "$folder/locale/$name.UTF-8"
LOCPATH="$folder/locale" LC_ALL="$name.UTF-8" LANG="$name.UTF-8" exec "$@"
