#!/usr/bin/env python3
"""Generates daily log files of the on-air automation, for demos, tests and
benchmarks of the report program.

One file per day, named DDMMYYYY.log, lines "H:MM:SS.mmm   message" with CR LF
line ends, in time order. The station plays around the clock: songs one after
the other (sometimes overlapping by a crossfade, sometimes started or ended by
hand, the end line mostly naming only the leading part of the start text),
breaks of spots between songs, and now and then a panic button or a restart of
the automation that leaves plays without an end. The timeline runs on across
midnight, so the last song of a day ends in the next day's file. A day can be
left out (its file missing).

The output depends only on the options: the same seed gives the same files.
"""

import argparse
import datetime
import os
import random
import sys

# The song list is fixed (its own seed), so the catalogue built from the file
# names fits every generated week.
ARTISTS = [
    "The Copper Lanterns", "Mira Holloway", "Northbound Static", "Elena Varga",
    "Paper Satellites", "Jonas Reed", "The Quiet Harbour", "Lisa Brandt Trio",
    "Velvet Compass", "Tomas Kerr", "Saltwater Choir", "Ada Lindqvist",
    "Midnight Tram", "Ruben Osei", "Glass Orchard", "Nora Falk",
]
TITLE_WORDS_A = [
    "Silver", "Broken", "Golden", "Distant", "Quiet", "Electric", "Summer",
    "Winter", "Paper", "Hollow", "Crimson", "Endless", "Little", "Wild",
]
TITLE_WORDS_B = [
    "Roads", "Hearts", "Rain", "Lights", "River", "Morning", "Skyline",
    "Letters", "Garden", "Echoes", "Harbour", "Train", "Fire", "Dreams",
]
SPOTS = [
    ("Bakery Miller 30s", 30), ("City Motors 20s", 20), ("Garden Centre Spring", 30),
    ("Bank of the Valley", 45), ("Pizza Roma 15s", 15), ("Town Theatre Tonight", 30),
    ("Optician Clearview", 20), ("Furniture House Sale", 30), ("Radio Promo Morning Show", 15),
    ("Radio Promo Weekend", 20), ("Dental Care Smile", 30), ("Farmers Market Saturday", 20),
    ("Insurance Safe Home", 45), ("Travel Agency Sunway", 30), ("Shoe Store Step", 15),
    ("Hardware Hammer & Co", 20), ("Fitness Club Move", 30), ("Book Shop Pages", 20),
    ("Cinema Star Weekly", 30), ("Pharmacy Green Cross", 20),
]
OTHER_MESSAGES = [
    "Playlist loaded", "Microphone on", "Microphone off", "Jingle Station ID played",
    "News feed received", "Weather text updated", "Cart wall page changed",
    "Operator note: Song started late, checked",
]


def build_songs():
    rng = random.Random(20020716)
    songs = []
    used = set()
    while len(songs) < 120:
        artist = rng.choice(ARTISTS)
        title = rng.choice(TITLE_WORDS_A) + " " + rng.choice(TITLE_WORDS_B)
        if (artist, title) in used:
            continue
        used.add((artist, title))
        seconds = rng.randint(150, 330)
        text = "%s - %s" % (artist, title)
        if len(songs) % 10 == 9:
            # Live takes and station recordings carry no file part.
            songs.append({"text": text + " (live)", "file": None, "seconds": seconds})
            continue
        stem = "".join(c for c in (artist + " " + title).lower() if c.isalnum() or c == " ")
        file_name = "%03d_%s.mp3" % (len(songs) + 1, stem.replace(" ", "_"))
        text += " (File %s, %d:%02d)" % (file_name, seconds // 60, seconds % 60)
        songs.append({"text": text, "file": file_name, "seconds": seconds})
    return songs


RAW = "\x01"  # marks a message written as the whole line, without a time stamp


def stamp(ms):
    ms %= 86400000
    return "%d:%02d:%02d.%03d" % (ms // 3600000, ms // 60000 % 60, ms // 1000 % 60, ms % 1000)


def leading_part(text):
    cut = text.find(" (File ")
    return text[:cut] if cut >= 0 else text


class Timeline:
    """Events over the whole period: (absolute ms, order, message)."""

    def __init__(self):
        self.events = []
        self.order = 0

    def add(self, ms, message):
        self.order += 1
        self.events.append((ms, self.order, message))


def generate(args):
    rng = random.Random(args.seed)
    songs = build_songs()
    weights = [1.0 / (i + 1) ** 0.5 for i in range(len(songs))]
    rng.shuffle(weights)
    day_ms = 86400000
    total_ms = args.days * day_ms
    spot_seconds = sum(s[1] for s in SPOTS) / len(SPOTS)
    # Time per song: its play, then talk before the next one. A busier station
    # fades its songs out early instead of talking.
    slot_ms = (86400 - args.spots_per_day * spot_seconds) * 1000 / max(1, args.songs_per_day)
    mean_song_ms = sum(s["seconds"] for s in songs) * 1000 / len(songs)
    play_factor = min(1.0, slot_ms / mean_song_ms)
    talk_ms = max(0.0, slot_ms - mean_song_ms * play_factor)
    spot_ratio = args.spots_per_day / max(1, args.songs_per_day)

    # One panic and one restart of the automation per week, at fixed spots.
    incidents = {}
    for day in range(args.days):
        if day % 7 == 2:
            incidents[day * day_ms + 14 * 3600000 + rng.randint(0, 3000000)] = "panic"
        if day % 7 == 4:
            incidents[day * day_ms + 3 * 3600000 + rng.randint(0, 3000000)] = "restart"
    pending = sorted(incidents.items())

    line = Timeline()
    t = rng.randint(0, 60000)
    spot_debt = 0.0
    while t < total_ms:
        if rng.random() < 0.05:
            line.add(t - rng.randint(1000, 5000), rng.choice(OTHER_MESSAGES))
        song = rng.choices(songs, weights)[0]
        length = int(song["seconds"] * 1000 * play_factor) + rng.randint(-400, 400)
        if day_ms - 600000 < t < day_ms - 120000:
            # The first night: one song runs across midnight into the next file.
            t = day_ms - 120000 + rng.randint(0, 999)
            song = max(songs, key=lambda s: s["seconds"] if s["file"] else 0)
            length = max(length, 240000 + rng.randint(0, 999))
        manual_start = rng.random() < 0.06
        line.add(t, "%s: %s" % (song["text"],
                                "Song manually started" if manual_start else "Song started"))
        end = t + length
        manual_end = rng.random() < 0.05
        if manual_end:
            end = t + rng.randint(8000, max(9000, length // 2))  # stopped early: often a short play
        if pending and pending[0][0] < end:
            at, kind = pending.pop(0)
            at = max(at, t + 1000)
            if kind == "panic":
                line.add(at, "Operator: All ended (Panic button pressed)")
                t = at + rng.randint(5000, 20000)
            else:
                line.add(at, "Orvo terminated")
                line.add(at + 900, RAW + stamp(at + 900)[:5])  # a line cut short while stopping
                line.add(at + 45000, "Orvo started")
                t = at + 50000
            continue
        end_text = leading_part(song["text"]) if rng.random() < 0.8 else song["text"]
        line.add(end, "%s: %s" % (end_text, "Song manually ended" if manual_end else "Song ended"))
        # The next song starts at the end, or a little before it (crossfade).
        t = end - (rng.randint(500, 4000) if rng.random() < 0.3 else 0) + rng.randint(0, 800)
        if talk_ms > 0:
            talk = int(rng.uniform(0, 2 * talk_ms))
            if talk > 20000:
                line.add(t + 200, "Microphone on")
                line.add(t + talk - 300, "Microphone off")
            t += talk
        spot_debt += spot_ratio * rng.uniform(0.5, 1.5)
        while spot_debt >= 1.0 and t < total_ms:
            name, seconds = rng.choice(SPOTS)
            line.add(t, "%s: Spot started" % name)
            spot_end = t + seconds * 1000 + rng.randint(-300, 300)
            if rng.random() > 0.01:
                line.add(spot_end, "%s: Spot ended" % name)
            t = spot_end + rng.randint(100, 600)
            spot_debt -= 1.0

    start = args.start
    files = {}
    for ms, _, message in sorted(line.events):
        day = ms // day_ms
        if ms < 0 or day >= args.days or day in args.missing:
            continue
        text = message[1:] if message.startswith(RAW) else "%s   %s" % (stamp(ms), message)
        files.setdefault(day, []).append(text + "\r\n")
    os.makedirs(args.out, exist_ok=True)
    written = 0
    for day in range(args.days):
        if day in args.missing:
            continue
        date = start + datetime.timedelta(days=day)
        path = os.path.join(args.out, "%02d%02d%04d.log" % (date.day, date.month, date.year))
        with open(path, "w", encoding="utf-8", newline="") as f:
            f.write("".join(files.get(day, [])))
        written += 1
    if args.song_files:
        with open(args.song_files, "w", encoding="utf-8", newline="\n") as f:
            for song in songs:
                if song["file"]:
                    f.write(song["file"] + "\n")
    return written


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--out", required=True, help="folder for the DDMMYYYY.log files")
    parser.add_argument("--start", default="2002-07-15", help="first day, YYYY-MM-DD")
    parser.add_argument("--days", type=int, default=7)
    parser.add_argument("--songs-per-day", type=int, default=300)
    parser.add_argument("--spots-per-day", type=int, default=60)
    parser.add_argument("--missing", default="", help="comma-separated day indexes (0 = first) left without a file")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--song-files", help="also write the song file names, one a line, here")
    args = parser.parse_args()
    args.start = datetime.date.fromisoformat(args.start)
    args.missing = {int(x) for x in args.missing.split(",") if x.strip()}
    written = generate(args)
    print("%d day files in %s" % (written, args.out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
