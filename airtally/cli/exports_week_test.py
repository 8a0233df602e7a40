#!/usr/bin/env python3
"""The exports a station sends as they are, checked on a week of logs with the
hard cases (a performer holding " - ", files in and not in the catalogue,
empty and filled mapped fields, a spot whose end was missed, formula-like
texts, non-ASCII names, markup in a spot name): the plays export with chosen
columns against the songs report and the catalogue, the titles export against
the Top list, the completeness check against the catalogue, the as-run proofs
against the spots report (their HTML pages also opened in headless Chromium
when one is given), the byte order mark and the raw texts, and the output
guard over the as-run folder.

Arguments: --cli airtally-cli, --recdb the recdb tool, --fixture the week,
--work a scratch folder, --browser chromium (optional)."""
import argparse
import csv
import html.parser
import io
import os
import shutil
import subprocess
import sys

from exports_test import iso_of, ms_of, song_lines, spot_lines

failures = []
STATION = "Radio Orvo FM"
COLUMNS = ("date,start,seconds,artist,title,isrc,album,label,composer,lyricist,"
           "in_catalogue,station,text,file")
FORMULA = ("=", "+", "-", "@")


def check(condition, message):
    if not condition:
        failures.append(message)


def seconds_text(ms):
    return "%d.%03d" % (ms // 1000, ms % 1000)


def run(cli, args, env, expect=0):
    result = subprocess.run([cli] + args, env=env, capture_output=True)
    if result.returncode != expect:
        sys.exit("airtally-cli %s: exit %d, not %d: %s" % (" ".join(args), result.returncode,
                                                           expect, result.stderr.decode("utf-8", "replace")))
    return result


def read_rows(path, encoding="utf-8"):
    raw = open(path, "rb").read()
    check(raw.endswith(b"\r\n"), "%s does not end with CR LF" % path)
    rows = list(csv.reader(io.StringIO(raw.decode(encoding), newline="")))
    for row in rows[1:]:
        for cell in row:
            check(not cell.startswith(FORMULA), "%s: a formula-like cell %r" % (path, cell))
    return rows


def shown(cell):
    """A cell as a spreadsheet shows it: the apostrophe of a neutralised text off."""
    return cell[1:] if cell.startswith("'") and cell[1:].startswith(FORMULA) else cell


def as_dicts(rows):
    return [dict(zip(rows[0], [shown(c) for c in row])) for row in rows[1:]]


def top_list(report):
    top, inside = [], False
    for line in report.split("\n"):
        if line.startswith("Top "):
            inside = True
        elif line.startswith("Total songs time"):
            break
        elif inside and "\t" in line:
            numbers, text = line.split("\t", 1)
            _, plays, short = numbers.split()
            top.append((text, int(plays), int(short)))
    return top


def read_catalogue(path):
    lines = open(path, "rb").read().decode("cp1252").split("\n")
    header = lines[0].split("\t")
    return {row["File"]: row for row in (dict(zip(header, l.split("\t"))) for l in lines[1:] if l)}


def logged(text):
    song = text.split(" (File ")[0]
    artist, dash, title = song.partition(" - ")
    return (artist, title) if dash else ("", song)


def file_of(text):
    part = text.find(" (File ")
    return text[part + 7:].split(",")[0] if part >= 0 else ""


def check_plays(plays, report, catalogue):
    lines = song_lines(report)
    check(len(plays) == len(lines), "plays: %d rows, %d report lines" % (len(plays), len(lines)))
    for row, (day, start, duration, text) in zip(plays, lines):
        where = "plays row %r" % row
        check(row["date"] == day and ms_of(row["start"]) == start, where + ": date and start")
        check(row["seconds"] == ("" if duration is None else seconds_text(duration)), where + ": seconds")
        entry = catalogue.get(row["file"])
        part = row["text"].find(" (File ")
        described = (row["text"][:part + 2] + "Compilation " + entry["Compilation"] + ")"
                     if entry else row["text"])
        check(described == text, where + ": the report's text %r" % text)
        check(row["file"] == file_of(row["text"]), where + ": file")
        check(row["in_catalogue"] == ("yes" if entry else "no"), where + ": in_catalogue")
        artist, title = (entry["Artist"], entry["Title"]) if entry else logged(row["text"])
        check((row["artist"], row["title"]) == (artist, title), where + ": artist and title")
        for column, field in (("isrc", "Misc. 2"), ("album", "Compilation"), ("label", "Original"),
                              ("composer", "Music"), ("lyricist", "Lyrics")):
            check(row[column] == (entry[field] if entry else ""), where + ": " + column)
        check(row["station"] == STATION, where + ": station")


def check_titles(titles, plays, report, catalogue):
    top = top_list(report)
    check([(shown(t["text"]), int(t["Plays"]), int(t["Short plays"])) for t in titles] ==
          [(text, n, short) for text, n, short in top], "titles differ from the Top list")
    by_text = {}
    for play, (_, _, _, text) in zip(plays, song_lines(report)):
        by_text.setdefault(text.lower(), []).append(play)
    for t in titles:
        group = by_text.get(t["text"].lower(), [])
        ms = sum(int(round(float(p["seconds"] or 0) * 1000)) for p in group)
        check(t["Seconds"] == seconds_text(ms), "title %r: seconds %s, plays sum %d" % (t["text"], t["Seconds"], ms))
        whens = sorted(p["date"] + " " + p["start"] for p in group)
        check(whens and t["First play"] == whens[0] and t["Last play"] == whens[-1],
              "title %r: first and last play" % t["text"])
        check("date" not in t and "start" not in t, "a title row has per-play columns")
    return sum(int(t["Plays"]) for t in titles)


def check_missing(missing, titles, catalogue):
    expected = []
    for t in titles:
        lacking = [name for name in ("isrc", "composer") if not t[name]]
        if lacking:
            expected.append((t["text"], " ".join(lacking), t["Plays"]))
    check([(m["text"], m["Missing"], m["Plays"]) for m in missing] == expected,
          "completeness check %r, expected %r" % (missing, expected))
    return len(expected)


class PageFacts(html.parser.HTMLParser):
    """The texts of the elements with an id, and the airings' rows."""

    def __init__(self):
        super().__init__()
        self.facts, self.rows, self._id, self._row, self._in_body = {}, [], None, None, False

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if "id" in attrs and tag in ("td", "span"):
            self._id = attrs["id"]
            self.facts[self._id] = ""
        if tag == "tbody":
            self._in_body = True
        if tag == "tr" and self._in_body:
            self._row = []
        if tag == "td" and self._row is not None:
            self._row.append("")

    def handle_endtag(self, tag):
        if tag in ("td", "span"):
            self._id = None
        if tag == "tr" and self._row is not None:
            self.rows.append(self._row)
            self._row = None
        if tag == "tbody":
            self._in_body = False

    def handle_data(self, data):
        if self._id:
            self.facts[self._id] += data
        if self._row is not None and self._row:
            self._row[-1] += data


def page_facts(markup):
    parser = PageFacts()
    parser.feed(markup)
    return parser


def check_asrun(folder, report, browser, work):
    groups = {}
    for name, day, start, duration in spot_lines(report):
        advertiser = name.split(": ")[0] if ": " in name and name.split(": ")[0] else name
        groups.setdefault(advertiser, []).append((name, day, start, duration))
    names = sorted(os.listdir(folder))
    expected = sorted([a.replace("<", "_").replace(">", "_") + ext for a in groups
                       for ext in (".csv", ".html")])
    check(names == expected, "as-run files %r, expected %r" % (names, expected))
    for advertiser, airings in groups.items():
        base = os.path.join(folder, advertiser.replace("<", "_").replace(">", "_"))
        if not os.path.exists(base + ".csv"):
            continue
        airings.sort(key=lambda a: (a[1], a[2]))
        rows = as_dicts(read_rows(base + ".csv"))
        got = [(r["Spot"], r["Date"], ms_of(r["Start"]), None if not r["Seconds"] else ms_of(r["Duration"]))
               for r in rows]
        check(got == airings, "as-run %s: %r, report %r" % (advertiser, got, airings))
        check(all(r["Station"] == STATION and r["Advertiser"] == advertiser for r in rows),
              "as-run %s: station and advertiser" % advertiser)
        check(all((r["Note"] == "End missed") == (r["Seconds"] == "") for r in rows),
              "as-run %s: the missed end's note" % advertiser)
        markup = open(base + ".html", "rb").read().decode("utf-8")
        page = page_facts(markup)
        total = sum(a[3] for a in airings if a[3] is not None)
        missed = sum(1 for a in airings if a[3] is None)
        want = {"station": STATION, "advertiser": advertiser, "plays": str(len(airings)),
                "missed": str(missed), "total": "%02d:%02d:%02d.%03d" % (
                    total // 3600000, total // 60000 % 60, total // 1000 % 60, total % 1000)}
        for key, value in want.items():
            check(page.facts.get(key) == value, "as-run page %s: %s %r, expected %r" % (
                advertiser, key, page.facts.get(key), value))
        check(len(page.rows) == len(airings), "as-run page %s: %d rows" % (advertiser, len(page.rows)))
        check(sum(1 for r in page.rows if r[2] == "End missed") == missed,
              "as-run page %s: missed ends shown" % advertiser)
        if browser and ("<" in advertiser or missed):
            check_in_browser(browser, base + ".html", want, work)
    check(any(a[3] is None for g in groups.values() for a in g), "the fixture's missed end")


def check_in_browser(browser, page, want, work):
    """The page as Chromium builds it: the totals from its DOM, and a screenshot."""
    profile = os.path.join(work, "chromium-profile")
    common = [browser, "--headless", "--no-sandbox", "--disable-gpu", "--user-data-dir=" + profile,
              "--no-first-run", "--disable-extensions"]
    url = "file://" + os.path.abspath(page)
    dom = subprocess.run(common + ["--dump-dom", url], capture_output=True, timeout=120)
    check(dom.returncode == 0, "chromium --dump-dom %s: exit %d" % (page, dom.returncode))
    facts = page_facts(dom.stdout.decode("utf-8", "replace")).facts
    for key, value in want.items():
        check(facts.get(key) == value, "chromium DOM of %s: %s %r, expected %r" % (
            page, key, facts.get(key), value))
    shot = os.path.join(work, os.path.basename(page) + ".png")
    subprocess.run(common + ["--screenshot=" + shot, "--window-size=900,700", url],
                   capture_output=True, timeout=120)
    data = open(shot, "rb").read() if os.path.exists(shot) else b""
    check(data.startswith(b"\x89PNG") and len(data) > 2000, "chromium screenshot of " + page)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("--recdb", required=True)
    parser.add_argument("--fixture", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--browser")
    a = parser.parse_args()
    shutil.rmtree(a.work, ignore_errors=True)
    os.makedirs(a.work)
    env = dict(os.environ, ORVO_HOME=a.work)
    w = lambda *name: os.path.join(a.work, *name)
    subprocess.run([a.recdb, "import", os.path.join(a.fixture, "Songs.tsv"), w("Songs.db")], check=True)
    catalogue = read_catalogue(os.path.join(a.fixture, "Songs.tsv"))
    os.makedirs(w("asrun"))
    base = ["--logs", a.fixture, "--from", "1/4/2002", "--to", "7/4/2002", "--spot-details",
            "--top", "all", "--data-folder", a.work, "--fields", "compilation",
            "--songs", w("songs.txt"), "--spots", w("spots.txt")]
    exports = ["--plays-csv", w("plays.csv"), "--titles-csv", w("titles.csv"),
               "--missing-csv", w("missing.csv"), "--require", "isrc,composer",
               "--asrun", w("asrun"), "--asrun-group", ": ", "--plays-columns", COLUMNS,
               "--column-map", "isrc=Misc. 2,label=Original", "--station", STATION,
               "--csv-encoding", "utf-8"]
    result = run(a.cli, base + exports, env)
    err = result.stderr.decode("utf-8")
    out = result.stdout.decode("utf-8")
    for what, path in (("Titles export", "titles.csv"), ("Completeness check", "missing.csv"),
                       ("As-run proofs", "asrun")):
        check("%s: %s" % (what, w(path)) in out, "where the %s went: %s" % (what, out))

    songs = open(w("songs.txt"), "rb").read().decode("cp1252")
    spots = open(w("spots.txt"), "rb").read().decode("cp1252")
    plays = as_dicts(read_rows(w("plays.csv")))
    check_plays(plays, songs, catalogue)
    titles = as_dicts(read_rows(w("titles.csv")))
    played = check_titles(titles, plays, songs, catalogue)
    check("Titles export: %d titles, %d plays" % (len(titles), played) in err, "titles totals: " + err)
    lacking = check_missing(as_dicts(read_rows(w("missing.csv"))), titles, catalogue)
    check("Completeness check: %d of %d titles lack a required column" % (lacking, len(titles)) in err,
          "completeness count: " + err)
    check(0 < lacking < len(titles), "the fixture has titles with and without the required columns")
    check_asrun(w("asrun"), spots, a.browser, a.work)

    # The hard cases are there, and shown as text.
    texts = [p["text"] for p in plays]
    check(any(t.startswith("@Evil - =HYPERLINK(") for t in texts), "the formula-like title")
    raw_plays = open(w("plays.csv"), "rb").read().decode("utf-8")
    check("'@Evil - =HYPERLINK(" in raw_plays and ",'=SUM(1,2)," not in raw_plays and
          "\"'=SUM(1,2)\"" in raw_plays, "formula-like texts written as text")
    check(any(p["artist"] == "Earth - Wind Collective" and p["title"] == "Rise" for p in plays),
          "the performer holding \" - \" from the catalogue")

    # A byte order mark, and the raw texts for machine readers; the reports unchanged.
    run(a.cli, base[:-4] + ["--songs", w("songs2.txt"), "--spots", "", "--plays-csv", w("bom.csv"),
                           "--csv-bom", "--csv-raw"], env)
    bom = open(w("bom.csv"), "rb").read()
    check(bom.startswith(b"\xef\xbb\xbfDate,Start,"), "the byte order mark")
    check(b',"@Evil - =HYPERLINK(' in bom, "--csv-raw keeps the formula-like text")
    check(open(w("songs2.txt"), "rb").read() == open(w("songs.txt"), "rb").read(),
          "the songs report changed with the exports")

    # An output that would land on an as-run proof is refused before anything is written,
    # and the files begun for the songs during the reading of the logs are gone.
    before = sorted(os.listdir(a.work))
    refused = run(a.cli, base[:-4] + ["--songs", w("never.txt"), "--spots", w("never-spots.txt"),
                                      "--plays-csv", w("never-plays.csv"),
                                      "--spots-csv", w("asrun", "Acme.csv"), "--asrun", w("asrun"),
                                      "--asrun-group", ": "],
                  env, expect=2)
    check(sorted(os.listdir(a.work)) == before,
          "files left by the refused run: %r" % sorted(set(os.listdir(a.work)) - set(before)))
    check("an as-run proof" in refused.stderr.decode("utf-8") or
          "spots export" in refused.stderr.decode("utf-8"), "the as-run clash named: %r" % refused.stderr)
    check(not os.path.exists(w("never.txt")) and not os.path.exists(w("never-spots.txt")),
          "outputs written despite the refusal")
    for f in failures:
        print("FAIL:", f)
    print("%d checks failed" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
