#!/usr/bin/env python3
"""Writes the Debian changelog of the package from CHANGELOG.md.

    make_debian_changelog.py VERSION CHANGELOG.md OUT.gz

One entry per version of CHANGELOG.md, newest first, each listing the bold
lead of every point of that version; the full text ships beside it as
CHANGELOG.md. A version's heading may give its release date,
"## 1.2.0 (2026-12-17)", which dates its entry (at noon UTC; a later version
of the same day a minute after the one before it, since each entry must be
newer than the last); the newest entry without one is dated
SOURCE_DATE_EPOCH when set, else the time of CHANGELOG.md. The file is compressed without a time stamp, so the same input
gives the same file.
"""
import datetime
import email.utils
import gzip
import os
import re
import sys
import textwrap

MAINTAINER = "Orvo contributors <support@orvo.example>"


def versions(text):
    """(version, date or None, [points]) for each "## VERSION [(DATE)]" section."""
    result = []
    for match in re.finditer(r"^## (\S+)(?: \((\d{4}-\d{2}-\d{2})\))?\s*\n(.*?)(?=^## |\Z)",
                             text, re.M | re.S):
        points = re.findall(r"^- \*\*(.+?)\*\*", match.group(3), re.M)
        result.append((match.group(1), match.group(2), [p.rstrip(".:") for p in points]))
    return result


def main():
    if len(sys.argv) != 4:
        sys.stderr.write(__doc__)
        return 2
    version, source, out_path = sys.argv[1:]
    with open(source, encoding="utf-8") as f:
        entries = versions(f.read())
    if not entries or entries[0][0] != version:
        sys.stderr.write("%s: the newest version is not %s\n" % (source, version))
        return 1
    stamp = int(os.environ.get("SOURCE_DATE_EPOCH", os.path.getmtime(source)))
    # Each entry strictly newer than the one below it, oldest first.
    dates = []
    last = None
    for number, day, points in reversed(entries):
        if day:
            when = datetime.datetime.strptime(day + " 12:00", "%Y-%m-%d %H:%M").replace(
                tzinfo=datetime.timezone.utc)
        else:
            when = datetime.datetime.fromtimestamp(stamp, datetime.timezone.utc)
        if last is not None and when <= last:
            when = last + datetime.timedelta(minutes=1)
        last = when
        dates.append(email.utils.format_datetime(when))
    dates.reverse()
    lines = []
    for (number, day, points), date in zip(entries, dates):
        lines.append("orvo (%s) unstable; urgency=medium" % number)
        lines.append("")
        for point in points or ["Release %s." % number]:
            wrapped = textwrap.wrap(point.replace("`", ""), 74)
            lines.append("  * " + wrapped[0])
            lines.extend("    " + rest for rest in wrapped[1:])
        lines.append("  * The full list is in /usr/share/doc/orvo/CHANGELOG.md.")
        lines.append("")
        lines.append(" -- %s  %s" % (MAINTAINER, date))
        lines.append("")
    with open(out_path, "wb") as raw:
        with gzip.GzipFile(filename="", mode="wb", fileobj=raw, mtime=0, compresslevel=9) as gz:
            gz.write("\n".join(lines).encode("utf-8"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
