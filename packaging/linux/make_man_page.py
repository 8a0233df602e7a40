#!/usr/bin/env python3
"""Writes a command-line tool's man page from its own --help and --version.

    make_man_page.py PROGRAM NAME SUMMARY OUT.1.gz

The text is the tool's --help, as the user sees it: the "Usage:" lines become
the synopsis, paragraphs of plain text stay paragraphs and indented blocks
(option lists, tables) keep their lines. The page is gzip-compressed without a
time stamp, so the same text gives the same file.
"""
import gzip
import subprocess
import sys


def escape(line):
    """Escapes a line for roff: backslashes, and a leading dot or quote."""
    line = line.replace("\\", "\\e").replace("-", "\\-")
    if line.startswith((".", "'")):
        line = "\\&" + line
    return line


def blocks(lines):
    """Splits lines into blocks separated by empty lines."""
    block = []
    for line in lines:
        if line.strip():
            block.append(line.rstrip())
        elif block:
            yield block
            block = []
    if block:
        yield block


PROGRAMS = ["airtally", "layerforge", "airtally-cli", "layerforge-cli", "recdb"]

DOCUMENTS = [
    ("installing.md", "installing, where the settings are kept, removing"),
    ("settings-and-outputs.md", "the settings and their defaults"),
    ("formats.md", "the files the converter takes and writes"),
    ("linux.md", "the programs on Linux, the converter as a service"),
    ("exports.md", "the CSV exports of airtally-cli"),
    ("converter-safety.md", "how the converter keeps every file"),
    ("CHANGELOG.md", "what each release changes"),
]

# The same for every page: where an installed program keeps its files, the
# service's state folder, and what stays after the package is purged.
COMMON_SECTIONS = [
    ".SH ENVIRONMENT",
    ".TP",
    ".B ORVO_HOME",
    "The home folder, which then holds the settings and working files of every",
    "Orvo program.",
    ".TP",
    ".B XDG_CONFIG_HOME",
    "Without ORVO_HOME, an installed program keeps its files in",
    "$XDG_CONFIG_HOME/orvo (by default ~/.config/orvo).",
    ".SH FILES",
    ".TP",
    ".I ~/.config/orvo/",
    "The home folder of an installed program (in /usr/bin) for the user running",
    "it, root included (its own ~/.config/orvo); made on first use. It holds",
    "Orvo.cnf (Airtally's settings), Layerforge.cnf (the converter's settings),",
    "their .bak copies, Crash.log, and the converter's Layerforge.marks,",
    "Layerforge.outputs,",
    "mpegdecoded.tmp and mpegdecoded.lock. A copy of the programs in a folder",
    "of the user's own keeps these files in that folder instead.",
    ".TP",
    ".I /var/lib/orvo/",
    "The home folder of the converter's service, layerforge.service (its state",
    "folder; systemd keeps it in /var/lib/private/orvo).",
    ".TP",
    ".I /usr/share/doc/orvo/",
    "The documents of the release.",
    ".SH REMOVING",
    "apt\\-get purge orvo removes the programs but not what they wrote. To remove",
    "every trace, delete afterwards ~/.config/orvo of every user who ran a",
    "program (root's own included), any folder that ORVO_HOME named, and,",
    "after systemctl disable \\-\\-now layerforge.service, the service's",
    "/var/lib/orvo and /var/lib/private/orvo. Reports, exports and converted",
    "files stay where the settings put them.",
]


def page(name, summary, version, help_text):
    lines = help_text.splitlines()
    synopsis = []
    body = []
    for index, line in enumerate(lines):
        stripped = line.strip()
        lower = stripped.lower()
        if lower.startswith("usage:"):
            synopsis.append(stripped[len("usage:"):].strip())
        elif synopsis and len(body) == 0 and stripped.startswith(name) and line.startswith(" "):
            synopsis.append(stripped)
        else:
            body = lines[index:]
            break
    out = [
        '.TH "%s" 1 "" "Orvo %s" "User Commands"' % (name.upper(), version),
        ".SH NAME",
        "%s \\- %s" % (escape(name), escape(summary)),
    ]
    if synopsis:
        out.append(".SH SYNOPSIS")
        for index, line in enumerate(synopsis):
            if index:
                out.append(".br")
            out.append(escape(line))
    out.append(".SH DESCRIPTION")
    for block in blocks(body):
        # Plain lines make a paragraph; from the first indented line on
        # (option lists and other aligned text) the lines are kept.
        split = next((i for i, line in enumerate(block) if line.startswith(" ")), len(block))
        if block[:split]:
            out.append(".PP")
            out.extend(escape(line.strip()) for line in block[:split])
        if block[split:]:
            out.append(".PP" if not block[:split] else ".br")
            out.append(".nf")
            out.extend(escape(line) for line in block[split:])
            out.append(".fi")
    out.extend(COMMON_SECTIONS)
    out.append(".SH VERSION")
    out.append("Orvo release " + escape(version) + ".")
    out.append(".SH SEE ALSO")
    others = [p for p in PROGRAMS if p != name]
    out.append("The other programs of Orvo: %s." % ", ".join(escape(p) + "(1)" for p in others))
    out.append(".br")
    out.append("The documents of the release:")
    for doc, what in DOCUMENTS:
        out.append(".TP")
        out.append(".I /usr/share/doc/orvo/" + escape(doc))
        out.append(what)
    return "\n".join(out) + "\n"


def main():
    if len(sys.argv) != 5:
        sys.stderr.write("usage: make_man_page.py PROGRAM NAME SUMMARY OUT.1.gz\n")
        return 2
    program, name, summary, out_path = sys.argv[1:]
    help_text = subprocess.run([program, "--help"], check=True, capture_output=True,
                               text=True).stdout
    version_line = subprocess.run([program, "--version"], check=True, capture_output=True,
                                  text=True).stdout.strip()
    version = version_line.split()[-1] if version_line else ""
    if not help_text.strip() or not version:
        sys.stderr.write("%s: no --help or --version text\n" % program)
        return 1
    data = page(name, summary, version, help_text).encode("utf-8")
    with open(out_path, "wb") as raw:
        with gzip.GzipFile(filename="", mode="wb", fileobj=raw, mtime=0, compresslevel=9) as gz:
            gz.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
