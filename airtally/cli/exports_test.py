#!/usr/bin/env python3
"""The plays and spots exports of airtally-cli, checked against the reports of
the same run: every row field by field with its report line, parsed back with
the csv module; the reports byte for byte the same with and without exports;
the exports the same with and without reports; UTF-8 output decoded.

Arguments: --cli airtally-cli, --recdb the recdb tool (makes the catalogue
from the fixture's Songs.tsv), --fixture the folder of the day files, --work
a scratch folder."""
import argparse
import csv
import io
import os
import shutil
import subprocess
import sys

LABELS = ["Compilation ", "Music ", "Lyrics ", "Type ", ""]
HEADER_PLAYS = ["Date", "Start", "Duration", "Seconds", "Text", "Artist", "Title", "File",
                "Compilation", "Music", "Lyrics", "Type", "Misc"]
HEADER_SPOTS = ["Date", "Start", "Duration", "Seconds", "Spot"]
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def ms_of(text):
    """H:MM:SS.mmm, M:SS.mmm or HH:MM:SS.mmm as milliseconds."""
    clock, _, millis = text.partition(".")
    parts = [int(p) for p in clock.split(":")]
    while len(parts) < 3:
        parts.insert(0, 0)
    return ((parts[0] * 60 + parts[1]) * 60 + parts[2]) * 1000 + int(millis)


def iso_of(dmy):
    d, m, y = (int(p) for p in dmy.split("/"))
    return "%04d-%02d-%02d" % (y, m, d)


def run(args, env, cli):
    result = subprocess.run([cli] + args, env=env, capture_output=True)
    if result.returncode != 0:
        sys.exit("airtally-cli %s failed (%d): %s" % (" ".join(args), result.returncode,
                                                       result.stderr.decode("latin-1")))
    return result


def read_csv(path, delimiter=",", encoding="cp1252"):
    raw = open(path, "rb").read()
    lines = raw.split(b"\r\n")
    check(lines[-1] == b"", "%s does not end with CR LF" % path)
    # No bare line feed outside quoted fields in these fixtures: every row ends CR LF.
    check(b"\n" not in raw.replace(b"\r\n", b""), "%s has a line end other than CR LF" % path)
    rows = list(csv.reader(io.StringIO(raw.decode(encoding), newline=""), delimiter=delimiter))
    return rows


def song_lines(report):
    """(ISO date, start, duration or None, text) of every play line."""
    plays, day = [], None
    for line in report.split("\n"):
        fields = line.split("\t")
        if line.startswith("Top "):
            break
        if len(fields) == 1 and line.count("/") == 2:
            day = iso_of(line)
        elif len(fields) == 3:
            duration = None if fields[1] == "*END NOT FOUND*" else ms_of(fields[1])
            plays.append((day, ms_of(fields[0]), duration, fields[2]))
    return plays


def spot_lines(report):
    """(name, ISO date, start, duration or None) of every detail line."""
    plays, name = [], None
    for line in report.split("\n"):
        if line.startswith("Spot name: "):
            name = line[len("Spot name: "):]
            continue
        fields = line.split("\t")
        if len(fields) == 3:
            duration = None if fields[2] == "End missed" else ms_of(fields[2])
            plays.append((name, iso_of(fields[0]), ms_of(fields[1]), duration))
    return plays


def described(row, catalogue, keep_file):
    """The song text the report writes for a plays row: with the catalogue
    fields for a file the catalogue holds, unchanged for any other while a
    catalogue is open or with the "File" field, else without its file part."""
    text = row[4]
    part = text.find(" (File ")
    if catalogue and part >= 0 and row[7] in catalogue:
        values = [label + value for label, value in zip(LABELS, row[8:13])]
        return text[:part + 2] + "; ".join(values) + ")"
    check(not any(row[8:13]), "catalogue fields of a file not in the catalogue: %r" % row)
    if catalogue or keep_file:
        return text
    return text[:part] if part >= 0 else text


def compare_plays(rows, report, catalogue, decimal=".", keep_file=False):
    check(rows[0] == HEADER_PLAYS, "plays header %r" % rows[0])
    lines = song_lines(report)
    check(len(rows) - 1 == len(lines), "plays: %d rows, %d report lines" % (len(rows) - 1, len(lines)))
    for row, (day, start, duration, text) in zip(rows[1:], lines):
        where = "plays row %r" % row
        check(len(row) == len(HEADER_PLAYS), where + ": columns")
        check(row[0] == day, where + ": date, report " + str(day))
        check(ms_of(row[1]) == start and len(row[1]) == 12, where + ": start")
        if duration is None:
            check(row[2] == "" and row[3] == "", where + ": an open play has a duration")
        else:
            check(ms_of(row[2]) == duration, where + ": duration")
            check(row[3] == "%d%s%03d" % (duration // 1000, decimal, duration % 1000),
                  where + ": seconds")
        check(described(row, catalogue, keep_file) == text, where + ": report text %r" % text)
        song = row[4].split(" (File ")[0]
        artist, dash, title = song.partition(" - ")
        check((row[5], row[6]) == ((artist, title) if dash else ("", song)), where + ": split")
        part = row[4].find(" (File ")
        file = row[4][part + 7:].split(",")[0] if part >= 0 else ""
        check(row[7] == file, where + ": file")


def compare_spots(rows, report, decimal="."):
    check(rows[0] == HEADER_SPOTS, "spots header %r" % rows[0])
    lines = spot_lines(report)
    check(len(rows) - 1 == len(lines), "spots: %d rows, %d report lines" % (len(rows) - 1, len(lines)))
    for row, (name, day, start, duration) in zip(rows[1:], lines):
        where = "spots row %r" % row
        check(row[4] == name and row[0] == day and ms_of(row[1]) == start, where)
        if duration is None:
            check(row[2] == "" and row[3] == "", where + ": missed end has a duration")
        else:
            check(ms_of(row[2]) == duration, where + ": duration")
            check(row[3] == "%d%s%03d" % (duration // 1000, decimal, duration % 1000),
                  where + ": seconds")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("--recdb")
    parser.add_argument("--fixture", required=True)
    parser.add_argument("--work", required=True)
    a = parser.parse_args()
    shutil.rmtree(a.work, ignore_errors=True)
    os.makedirs(a.work)
    env = dict(os.environ, ORVO_HOME=a.work)
    w = lambda name: os.path.join(a.work, name)
    period = ["--logs", a.fixture, "--from", "30/3/2002", "--to", "31/3/2002", "--spot-details"]
    fields = ["--fields", "none"]
    catalogue = set()
    if a.recdb:
        subprocess.run([a.recdb, "import", os.path.join(a.fixture, "Songs.tsv"), w("Songs.db")],
                       check=True)
        fields = ["--data-folder", a.work, "--fields", "compilation,music,lyrics,type,misc"]
        catalogue = {"one.mp2", "cafe.mp2"}
    reports = lambda tag: ["--songs", w("songs-%s.txt" % tag), "--spots", w("spots-%s.txt" % tag)]
    exports = lambda tag: ["--plays-csv", w("plays-%s.csv" % tag),
                           "--spots-csv", w("spots-%s.csv" % tag)]
    read = lambda name: open(w(name), "rb").read()

    out = run(period + fields + reports("a") + exports("a"), env, a.cli).stdout.decode()
    check("Plays export: " + w("plays-a.csv") in out, "where the plays export went: " + out)
    run(period + fields + reports("b"), env, a.cli)
    run(period + fields + ["--songs", "", "--spots", ""] + exports("c"), env, a.cli)
    run(period + fields + reports("d") + exports("d") + ["--csv-encoding", "utf-8"], env, a.cli)
    run(period + fields + reports("e") + exports("e") + ["--csv-delimiter", ";"], env, a.cli)
    run(period + ["--fields", "file"] + reports("f") + exports("f"), env, a.cli)

    for name in ("songs", "spots"):
        check(read(name + "-a.txt") == read(name + "-b.txt"), name + " report changed by exports")
        check(read(name + "-a.txt") == read(name + "-e.txt"), name + " report changed by ';'")
    for name in ("plays", "spots"):
        check(read(name + "-a.csv") == read(name + "-c.csv"), name + " export changed by reports")
        utf8 = read(name + "-d.csv")
        try:
            check(utf8.decode("utf-8") == read(name + "-a.csv").decode("cp1252"),
                  name + " export in UTF-8 differs from the Windows-1252 one")
        except UnicodeDecodeError as e:
            check(False, "%s export is not UTF-8: %s" % (name, e))

    songs = read("songs-a.txt").decode("cp1252")
    spots = read("spots-a.txt").decode("cp1252")
    plays = read_csv(w("plays-a.csv"))
    compare_plays(plays, songs, catalogue)
    compare_spots(read_csv(w("spots-a.csv")), spots)
    compare_plays(read_csv(w("plays-e.csv"), ";"), songs, catalogue, ",")
    compare_spots(read_csv(w("spots-e.csv"), ";"), spots, ",")
    compare_plays(read_csv(w("plays-f.csv")), read("songs-f.txt").decode("cp1252"), set(),
                  keep_file=True)
    # The fixture's own cases are all there.
    texts = [row[4] for row in plays[1:]]
    check(any('"Quoted" Band - Caf\u00e9 \u20ac Blues' in t for t in texts), "quotes and cp1252")
    check(any(row[2] == "" and row[1] == "23:59:00.000" for row in plays[1:]),
          "the play without an end across midnight")
    check(any(row[0] == "2002-03-31" for row in plays[1:]), "the second day")
    if catalogue:
        check(any(row[8] == "Hits, Vol. 1" and row[9] == 'M. "Q" Smith' for row in plays[1:]),
              "catalogue fields with a comma and quotes")
    for f in failures:
        print("FAIL:", f)
    print("%d checks failed" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
