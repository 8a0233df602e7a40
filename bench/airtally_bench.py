#!/usr/bin/env python3
"""Times airtally-cli on a year of a busy station's day files.

The year (365 day files, about 400 songs and 250 spots a day) is made by
tools/gen_logs.py into the build folder the first time. Each run writes both
reports with every option (spot details, Top "All"), once with the file part
kept and no catalogue, once with every catalogue field (file, compilation,
music, lyrics, type, misc) from a small songs catalogue of the year's songs
(made with the recdb tool from the song list of tools/gen_logs.py); beside
them `cat` reads the same files to /dev/null. Five runs of each, side by side;
the medians and the ratios are printed for wall time and for CPU time (user +
system), the latter being the steadier figure on a busy machine.

With --tmpfs DIR the year is also copied into DIR (a folder on a memory file
system such as /dev/shm, where reading costs least) and every measure is
taken twice, on the disk copy and on the memory copy, each against `cat` of
its own files; the outputs go beside the year they were made from.

With --exports it measures instead what the exports cost: the reports alone
against the reports plus every export together (plays with chosen columns and
a column map, spots, titles, the completeness check and the as-run proofs,
UTF-8), both with every catalogue field from samples/Songs.tsv (made into
Songs.db by the recdb tool), run side by side five times; both are also set
against `cat`, and what the exports add is given in cat's time.

Usage: bench/airtally_bench.py BUILD_FOLDER [--exports] [--tmpfs DIR]
       (a release build, e.g. build/release)
"""

import argparse
import os
import resource
import shutil
import statistics
import subprocess
import sys
import time

RUNS = 5


def timed(command, **kwargs):
    """Wall seconds and CPU seconds (user + system) of one run."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    subprocess.run(command, check=True, **kwargs)
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return wall, cpu


def make_catalogue(root, build, work):
    """A Songs.db of the generated songs with every report field set; its folder."""
    folder = os.path.join(work, "catalogue")
    path = os.path.join(folder, "Songs.db")
    if os.path.exists(path):
        return folder
    os.makedirs(folder, exist_ok=True)
    names = os.path.join(folder, "files.txt")
    subprocess.run([sys.executable, os.path.join(root, "tools", "gen_logs.py"), "--out",
                    os.path.join(folder, "day"), "--days", "1", "--song-files", names],
                   check=True, stdout=subprocess.DEVNULL)
    with open(names, encoding="utf-8") as f:
        files = [line.strip() for line in f if line.strip()]
    rows = ["Artist\tTitle\tCompilation\tMusic\tLyrics\tType\tMisc. info\tFile\tMedia"]
    for i, name in enumerate(files):
        rows.append("Artist %d\tTitle %d\tBest of %d\tComposer %d\tLyricist %d\tPop\tM%d\t%s\tC"
                    % (i, i, i % 7, i % 11, i % 13, i, name))
    tsv = os.path.join(folder, "songs.tsv")
    with open(tsv, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(rows) + "\n")
    subprocess.run([os.path.join(build, "recdb", "tool", "recdb"), "import", tsv, path], check=True)
    return folder


def year_of_logs(root, work):
    """The generated year in work/logs (made once); its folder."""
    logs = os.path.join(work, "logs")
    if not os.path.isdir(logs) or len(os.listdir(logs)) < 365:
        subprocess.run([sys.executable, os.path.join(root, "tools", "gen_logs.py"), "--out", logs,
                        "--start", "2001-01-01", "--days", "365", "--songs-per-day", "400",
                        "--spots-per-day", "250", "--seed", "2001"], check=True)
    return logs


def copy_to_memory(logs, catalogue, folder):
    """The year and the catalogue copied into folder (on tmpfs); its work folder."""
    work = os.path.join(os.path.abspath(folder), "airtally-bench")
    if os.path.isdir(work):
        shutil.rmtree(work)
    shutil.copytree(logs, os.path.join(work, "logs"))
    shutil.copytree(catalogue, os.path.join(work, "catalogue"))
    return work


def print_ratios(place, files, cat_times, times):
    size = sum(os.path.getsize(f) for f in files)
    print("%s: %d day files, %.1f MB; load average %.1f"
          % (place, len(files), size / 1e6, os.getloadavg()[0]))
    for label, index in (("wall", 0), ("cpu", 1)):
        cat = [t[index] for t in cat_times]
        print("  %-4s cat of the same files:   median %.3f s  runs %s"
              % (label, statistics.median(cat), " ".join("%.3f" % t for t in cat)))
        for variant, runs in times.items():
            cli = [t[index] for t in runs]
            ratios = [a / b if b > 0 else float("inf") for a, b in zip(cli, cat)]
            print("  %-4s airtally-cli, %s: median %.3f s  runs %s; ratio per run %s; median %.2f"
                  % (label, variant, statistics.median(cli), " ".join("%.3f" % t for t in cli),
                     " ".join("%.2f" % r for r in ratios), statistics.median(ratios)))


def report_commands(cli, work, catalogue):
    """Both reports with every option: the file part alone, and every catalogue field."""
    logs = os.path.join(work, "logs")
    common = [cli, "--logs", logs, "--spots", os.path.join(work, "spots.txt"),
              "--songs", os.path.join(work, "songs.txt"), "--from", "1/1/2001",
              "--to", "31/12/2001", "--top", "all", "--spot-details"]
    return [
        ("file part, no catalogue", common + ["--fields", "file"]),
        ("every catalogue field", common + ["--data-folder", catalogue, "--fields",
                                            "file,compilation,music,lyrics,type,misc"]),
    ]


def main():
    parser = argparse.ArgumentParser(usage=__doc__)
    parser.add_argument("build")
    parser.add_argument("--exports", action="store_true")
    parser.add_argument("--tmpfs", metavar="DIR")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.dirname(here)
    cli = os.path.join(build, "airtally", "cli", "airtally-cli")
    if not os.access(cli, os.X_OK):
        print("airtally-cli not built in %s" % build)
        return 1
    work = os.path.join(build, "bench", "airtally")
    logs = year_of_logs(root, work)
    catalogue = make_catalogue(root, build, work)
    places = [("disk", work)]
    if args.tmpfs:
        places.append(("tmpfs", copy_to_memory(logs, catalogue, args.tmpfs)))
    env = dict(os.environ, ORVO_HOME=work)
    for place, folder in places:
        files = sorted(os.path.join(folder, "logs", f)
                       for f in os.listdir(os.path.join(folder, "logs")) if f.endswith(".log"))
        if args.exports:
            status = exports_cost(build, root, folder, cli, files, env, place)
            if status != 0:
                return status
            continue
        variants = report_commands(cli, folder, os.path.join(folder, "catalogue"))
        times = {label: [] for label, _ in variants}
        cat_times = []
        for _ in range(RUNS):
            cat_times.append(timed(["cat"] + files, stdout=subprocess.DEVNULL))
            for label, command in variants:
                times[label].append(timed(command, stdout=subprocess.DEVNULL, env=env))
        print_ratios(place, files, cat_times, times)
    if args.tmpfs:
        shutil.rmtree(places[-1][1])
    return 0


def exports_cost(build, root, work, cli, files, env, place):
    """The reports with every catalogue field, alone and with every export, and cat."""
    recdb = os.path.join(build, "recdb", "tool", "recdb")
    if not os.access(recdb, os.X_OK):
        print("recdb tool not built in %s" % build)
        return 1
    folder = os.path.join(work, "samples")
    os.makedirs(folder, exist_ok=True)
    catalogue = os.path.join(folder, "Songs.db")
    if os.path.exists(catalogue):
        os.remove(catalogue)
    subprocess.run([recdb, "import", os.path.join(root, "samples", "Songs.tsv"), catalogue],
                   check=True, stdout=subprocess.DEVNULL)
    reports = report_commands(cli, work, folder)[1][1]
    asrun = os.path.join(work, "asrun")
    os.makedirs(asrun, exist_ok=True)
    exports = reports + ["--plays-csv", os.path.join(work, "plays.csv"),
                         "--spots-csv", os.path.join(work, "spots.csv"), "--csv-encoding", "utf-8",
                         "--titles-csv", os.path.join(work, "titles.csv"),
                         "--missing-csv", os.path.join(work, "missing.csv"),
                         "--require", "isrc,composer", "--asrun", asrun,
                         "--column-map", "isrc=Misc. 2,label=Original", "--station", "Bench FM",
                         "--plays-columns", "date,start,duration,seconds,artist,title,isrc,album,"
                         "label,composer,lyricist,in_catalogue,station,text,file"]
    devnull = subprocess.DEVNULL
    cat_times, alone, both = [], [], []
    for _ in range(RUNS):
        cat_times.append(timed(["cat"] + files, stdout=devnull))
        alone.append(timed(reports, stdout=devnull, env=env))
        both.append(timed(exports, stdout=devnull, stderr=devnull, env=env))
    print_ratios(place + ", every catalogue field of samples/Songs.tsv", files, cat_times,
                 {"reports alone": alone, "reports and every export": both})
    for label, index in (("wall", 0), ("cpu", 1)):
        a = [t[index] for t in alone]
        b = [t[index] for t in both]
        c = [t[index] for t in cat_times]
        added = [(y - x) / z if z > 0 else float("inf") for x, y, z in zip(a, b, c)]
        print("  %-4s the exports add, in cat's time: per run %s; median %.2f"
              % (label, " ".join("%.2f" % r for r in added), statistics.median(added)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
