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
    out.append(".SH VERSION")
    out.append(escape(version))
    out.append(".SH SEE ALSO")
    out.append("The tools of Orvo: airtally\\-cli(1), layerforge\\-cli(1), recdb(1).")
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
