#!/usr/bin/env python3
"""Soak test of the converter: layerforge-cli watches a folder into which this
script drops files for a while, then the outcome of every file is checked.

What arrives in the input folder, at random intervals of about a second:
  good     WAVE (several rates and layouts), MPEG Layer II and III, and RIFF
           WAVE around Layer II, copied in at once
  slow     the same kinds written in pieces over a few seconds, the file kept
           open for writing meanwhile (a pass sees it half written)
  bad      random bytes, a text file, a WAVE header with no data, an MPEG
           file of garbage between two good headers
  vanish   a good file removed again after up to 1.5 s (before or after the
           converter took it)
  append   a good file appended in pieces 0.3 s apart, each piece with its own
           open and close (a copy tool, `dd >>` in a loop): no pass may take it
           before the writer stops
  rewrite  a good file replaced by another kind after 0.5 to 2.5 s, written
           over in place or renamed over it (before, while or after the
           converter takes it): the final output is the second kind's audio
           and the original is deleted only after a conversion of it
  held     a good file written in three pieces with the file kept open,
           pausing 1.5 s and then 3 s between them
  steps    a good file written in four pieces, each with its own open, write
           and close, 1 to 2 s apart
  preroll  a WAVE file whose recorder writes a header without sizes, keeps
           the file open through 2.5 s of pre-roll, writes the audio and
           fills in the sizes at the end
  prealloc a WAVE file allocated whole (header and silence), then filled in
           three separate open/seek/write/close steps 1.5 s apart
A third converter watches a folder that is both its input and its output
(--keep, extension mp2); pairs of recordings x.wav and x.mp2 (another
recording) dropped there must both stay as they were, a lone x.wav gets its
x.mp2.
The first part of the run keeps the originals (--keep); the converter is then
stopped with SIGINT (a conversion under way is cut short) and started again
with --delete, twice: two converters on the same folders, one of which is
stopped with SIGINT at a random moment and started again. When running as root the output folder is a small tmpfs that is
filled to the last few kilobytes for a while (a full disk); otherwise that
part is skipped.

Checks at the end:
  - every good, slow, append (and taken vanish) file has exactly one "encoded
    Ok" line and an output of the right length (ffprobe, against the source),
    of the same size as a reference conversion of the same source, whose audio
    matches the source's (correlation of both decoded by ffmpeg); a rewrite
    file's output matches its second kind; files that failed
    while the disk was full have their "No more space" (or create/write) line
  - every bad file has a log line naming it and no "Ok" line
  - no original is gone unless it was converted completely (or this script
    removed it itself); failed originals are still there
  - the converter's resident memory stayed flat: within each run, the peak of
    the last third is at most the peak of the first third plus a margin
Exit status 0 all checks passed, 1 a check failed, 77 a tool is missing.

    soak_converter.py --cli BUILD/bin/layerforge-cli --encoder-dir BUILD/bin \\
        --minutes 10 --work /tmp/soak
"""

import argparse
import json
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import threading
import time

SKIP = 77
RSS_MARGIN_KB = 4096
# Each further conversion at once may hold its own buffers and decoder at the
# peak of a later part of the run while the first part saw one at a time:
# room for that. The C library's allocator gives each worker thread a pool of
# its own, which keeps freed memory for the next thread that lands on it: the
# total is bounded but grows over a short run as a leak would, so a converter
# with several conversions at once runs here with one pool (a leak still
# grows it; a pool per thread does not).
RSS_MARGIN_PER_JOB_KB = 6144
LENGTH_TOLERANCE = 0.25  # seconds: encoder delay and the last frame's padding
MATCH_RATE = 4000        # Hz: audio is compared at this rate, mono
MATCH_MIN = 0.8          # the least correlation of an output with its source


def log(text):
    print(text, flush=True)


def run(cmd, **kw):
    return subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, **kw)


def duration(path):
    out = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "format=duration",
                          "-of", "csv=p=0", path], capture_output=True, text=True)
    try:
        return float(out.stdout.strip())
    except ValueError:
        return None


def samples(path):
    """The audio as mono 16-bit numbers at MATCH_RATE, decoded by ffmpeg."""
    r = subprocess.run(["ffmpeg", "-v", "error", "-i", path, "-ac", "1", "-ar", str(MATCH_RATE),
                        "-f", "s16le", "-"], capture_output=True)
    data = r.stdout
    return [int.from_bytes(data[i:i + 2], "little", signed=True) for i in range(0, len(data) - 1, 2)]


def match(a, b):
    """The best normalised correlation of one second of a with b, within
    +-0.05 s (encoder and decoder delays)."""
    start, n, reach = MATCH_RATE // 4, MATCH_RATE, MATCH_RATE // 20
    if len(a) < start + n + reach or len(b) < start + n + reach:
        start, n = reach, max(0, min(len(a), len(b)) - 3 * reach)
    if n <= 0:
        return 0.0
    x = a[start:start + n]
    ex = sum(v * v for v in x) or 1
    best = 0.0
    for lag in range(-reach, reach + 1, 2):
        y = b[start + lag:start + lag + n]
        if len(y) < n:
            continue
        ey = sum(v * v for v in y) or 1
        c = sum(p * q for p, q in zip(x, y)) / (ex * ey) ** 0.5
        best = max(best, c)
    return best


# ---- Sources ---------------------------------------------------------------

def make_sources(folder):
    """Small sources of every kind; returns {kind: path}."""
    os.makedirs(folder, exist_ok=True)
    kinds = {}

    def tone(name, rate, channels, seconds):
        path = os.path.join(folder, name)
        run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
             f"sine=frequency=440:sample_rate={rate}:duration={seconds}",
             "-f", "lavfi", "-i", f"anoisesrc=color=pink:sample_rate={rate}:duration={seconds}:amplitude=0.1",
             "-filter_complex", "amix=inputs=2:duration=shortest", "-ac", str(channels),
             "-c:a", "pcm_s16le", path])
        return path

    kinds["wav44s"] = tone("wav44s.wav", 44100, 2, 3.0)
    kinds["wav48m"] = tone("wav48m.wav", 48000, 1, 2.5)
    kinds["wav32s"] = tone("wav32s.wav", 32000, 2, 2.0)
    src48 = tone("src48s.wav", 48000, 2, 3.5)
    src44m = tone("src44m.wav", 44100, 1, 4.0)
    src44s = tone("src44s.wav", 44100, 2, 4.5)
    kinds["mp2s48"] = os.path.join(folder, "mp2s48.mp2")
    run(["twolame", "--quiet", "-b", "192", src48, kinds["mp2s48"]])
    kinds["mp2m44"] = os.path.join(folder, "mp2m44.mp2")
    run(["twolame", "--quiet", "-m", "m", "-b", "96", src44m, kinds["mp2m44"]])
    kinds["mp3j44"] = os.path.join(folder, "mp3j44.mp3")
    run(["lame", "--quiet", "-m", "j", "-b", "128", src44s, kinds["mp3j44"]])
    kinds["mp3m48"] = os.path.join(folder, "mp3m48.mp3")
    run(["lame", "--quiet", "-m", "m", "-b", "64", src48, kinds["mp3m48"]])
    kinds["riffmp2"] = os.path.join(folder, "riffmp2.wav")
    run(["ffmpeg", "-v", "error", "-y", "-i", src44s, "-c:a", "mp2", "-b:a", "192k",
         "-f", "wav", kinds["riffmp2"]])
    return kinds


def wave_data_start(data):
    """The offset of the first sample of a RIFF WAVE file held in data."""
    offset = 12
    while offset + 8 <= len(data):
        size = int.from_bytes(data[offset + 4:offset + 8], "little")
        if data[offset:offset + 4] == b"data":
            return offset + 8
        offset += 8 + size + (size & 1)
    raise ValueError("no data chunk")


def make_bad(folder, rng):
    """Corrupt inputs; returns {kind: path}."""
    bad = {}
    bad["noise"] = os.path.join(folder, "noise.mp2")
    with open(bad["noise"], "wb") as f:
        f.write(bytes(rng.getrandbits(8) for _ in range(40000)))
    bad["text"] = os.path.join(folder, "text.wav")
    with open(bad["text"], "w") as f:
        f.write("This is not a sound file.\n" * 200)
    bad["header"] = os.path.join(folder, "header.wav")
    with open(bad["header"], "wb") as f:
        f.write(b"RIFF" + (36).to_bytes(4, "little") + b"WAVEfmt " + (16).to_bytes(4, "little")
                + (1).to_bytes(2, "little") + (2).to_bytes(2, "little")
                + (44100).to_bytes(4, "little") + (176400).to_bytes(4, "little")
                + (4).to_bytes(2, "little") + (16).to_bytes(2, "little") + b"LIST"
                + (4).to_bytes(4, "little"))
    bad["garbage"] = os.path.join(folder, "garbage.mp2")
    with open(bad["garbage"], "wb") as f:
        # Garbage with two more frames behind it (576 bytes each): the stream
        # is broken between frames, not ended by a tail (a tail holds no frame).
        junk = lambda n: bytes(rng.getrandbits(8) & 0x7F for _ in range(n))
        header = b"\xff\xfd\xa4\x04"
        f.write(header + junk(30000) + header + junk(572) + header + junk(572))
    return bad


def reference_outputs(cli, env, kinds, folder, options):
    """Converts each source once with the convert subcommand; returns sizes."""
    os.makedirs(folder, exist_ok=True)
    sizes = {}
    for kind, path in kinds.items():
        out = os.path.join(folder, kind + ".mp2")
        r = subprocess.run([cli] + options + ["convert", path, out], env=env,
                           capture_output=True, text=True)
        if r.returncode != 0:
            raise SystemExit(f"reference conversion of {kind} failed: {r.stdout} {r.stderr}")
        sizes[kind] = os.path.getsize(out)
    return sizes


# ---- The converter and its memory ------------------------------------------

class Converter:
    def __init__(self, cli, env, options, logfile):
        self.log = open(logfile, "a")
        if "--jobs" in options and options[options.index("--jobs") + 1] != "1":
            env = dict(env, MALLOC_ARENA_MAX="1")
        self.proc = subprocess.Popen([cli] + options, env=env, stdout=self.log,
                                     stderr=subprocess.DEVNULL)
        self.rss = []  # (seconds since start, kB)
        self.start = time.monotonic()
        self.done = False
        self.sampler = threading.Thread(target=self.sample, daemon=True)
        self.sampler.start()

    def sample(self):
        path = f"/proc/{self.proc.pid}/status"
        while not self.done and self.proc.poll() is None:
            try:
                with open(path) as f:
                    for line in f:
                        if line.startswith("VmRSS:"):
                            self.rss.append((time.monotonic() - self.start, int(line.split()[1])))
            except OSError:
                break
            time.sleep(0.5)

    def stop(self):
        self.done = True
        self.proc.send_signal(signal.SIGINT)
        try:
            code = self.proc.wait(timeout=60)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            code = "killed after 60 s"
        self.sampler.join()
        self.log.close()
        return code


# ---- The disk ---------------------------------------------------------------

class SmallDisk:
    """A tmpfs mounted on the output folder; fill() leaves a few kilobytes."""

    def __init__(self, folder, megabytes):
        self.folder = folder
        self.filler = os.path.join(folder, ".filler")
        r = subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={megabytes}m", "tmpfs", folder],
                           capture_output=True)
        self.mounted = r.returncode == 0

    def fill(self):
        st = os.statvfs(self.folder)
        free = st.f_bavail * st.f_frsize
        with open(self.filler, "wb", buffering=0) as f:
            f.truncate(0)
            chunk = b"\0" * (1 << 20)
            left = free - 8192
            try:
                while left > 0:
                    f.write(chunk[:min(left, len(chunk))])
                    left -= len(chunk)
                f.flush()
            except OSError:
                pass  # the converter took some room meanwhile: full all the same

    def empty(self):
        if os.path.exists(self.filler):
            os.remove(self.filler)

    def unmount(self):
        if self.mounted:
            subprocess.run(["umount", self.folder])


# ---- The drops ---------------------------------------------------------------

class Drops:
    def __init__(self, indir, kinds, bad, rng):
        self.indir, self.kinds, self.bad, self.rng = indir, kinds, bad, rng
        self.files = {}  # name -> {"category", "kind", "removed"}
        self.threads = []
        self.count = 0

    def name(self, category, kind, path):
        self.count += 1
        return f"f{self.count:04d}-{category}-{kind}{os.path.splitext(path)[1]}"

    def drop(self):
        roll = self.rng.random()
        if roll < 0.35:
            category, table = "good", self.kinds
        elif roll < 0.48:
            category, table = "slow", self.kinds
        elif roll < 0.58:
            category, table = "append", self.kinds
        elif roll < 0.70:
            category, table = "rewrite", self.kinds
        elif roll < 0.80:
            category, table = "bad", self.bad
        elif roll < 0.86:
            category, table = "vanish", self.kinds
        else:
            category = self.rng.choice(["held", "steps", "preroll", "prealloc"])
            table = self.kinds
            if category in ("preroll", "prealloc"):
                table = {k: v for k, v in self.kinds.items() if k.startswith("wav")}
        kind = self.rng.choice(sorted(table))
        source = table[kind]
        name = self.name(category, kind, source)
        target = os.path.join(self.indir, name)
        self.files[name] = {"category": category, "kind": kind, "removed": False}
        if category == "slow":
            t = threading.Thread(target=self.copy_slowly, args=(source, target), daemon=True)
            t.start()
            self.threads.append(t)
        elif category == "append":
            t = threading.Thread(target=self.append_in_steps, args=(source, target), daemon=True)
            t.start()
            self.threads.append(t)
        elif category in ("held", "steps", "preroll", "prealloc"):
            writer = {"held": self.write_held, "steps": self.write_steps,
                      "preroll": self.write_preroll, "prealloc": self.write_prealloc}[category]
            t = threading.Thread(target=writer, args=(source, target), daemon=True)
            t.start()
            self.threads.append(t)
        elif category == "rewrite":
            # The second kind keeps the extension's family, so the output name
            # stays the same.
            second = self.rng.choice(sorted(k for k in table if k != kind))
            self.files[name]["second"] = second
            shutil.copyfile(source, target)
            t = threading.Timer(self.rng.uniform(0.5, 2.5), self.rewrite,
                                args=(table[second], target, self.rng.random() < 0.5))
            t.start()
            self.threads.append(t)
        elif category == "vanish":
            shutil.copyfile(source, target)
            t = threading.Timer(self.rng.uniform(0.0, 1.5), self.remove, args=(name,))
            t.start()
            self.threads.append(t)
        else:
            shutil.copyfile(source, target)

    def copy_slowly(self, source, target):
        with open(source, "rb") as f:
            data = f.read()
        pieces = 8
        step = (len(data) + pieces - 1) // pieces
        with open(target, "wb") as out:
            for i in range(pieces):
                out.write(data[i * step:(i + 1) * step])
                out.flush()
                os.fsync(out.fileno())
                time.sleep(0.4)

    def append_in_steps(self, source, target):
        with open(source, "rb") as f:
            data = f.read()
        pieces = 10
        step = (len(data) + pieces - 1) // pieces
        for i in range(pieces):
            with open(target, "ab") as out:
                out.write(data[i * step:(i + 1) * step])
            time.sleep(0.3)

    def write_held(self, source, target):
        with open(source, "rb") as f:
            data = f.read()
        third = len(data) // 3
        with open(target, "wb") as out:
            for i, pause in enumerate((1.5, 3.0, 0)):
                out.write(data[i * third:(i + 1) * third if i < 2 else len(data)])
                out.flush()
                time.sleep(pause)

    def write_steps(self, source, target):
        with open(source, "rb") as f:
            data = f.read()
        step = (len(data) + 3) // 4
        for i in range(4):
            with open(target, "ab") as out:
                out.write(data[i * step:(i + 1) * step])
            if i < 3:
                time.sleep(self.rng.uniform(1.0, 2.0))

    def write_preroll(self, source, target):
        with open(source, "rb") as f:
            data = f.read()
        start = wave_data_start(data)
        header = bytearray(data[:start])
        header[4:8] = b"\0\0\0\0"
        header[start - 4:start] = b"\0\0\0\0"
        with open(target, "wb") as out:
            out.write(header)
            out.flush()
            time.sleep(2.5)
            half = start + (len(data) - start) // 2
            out.write(data[start:half])
            out.flush()
            time.sleep(1.0)
            out.write(data[half:])
            out.seek(0)
            out.write(data[:start])

    def write_prealloc(self, source, target):
        with open(source, "rb") as f:
            data = f.read()
        start = wave_data_start(data)
        with open(target, "wb") as out:
            out.write(data[:start] + bytes(len(data) - start))
        step = (len(data) - start + 2) // 3
        for i in range(3):
            time.sleep(1.5)
            with open(target, "r+b") as out:
                out.seek(start + i * step)
                out.write(data[start + i * step:start + (i + 1) * step])

    def rewrite(self, source, target, rename):
        if rename:
            # Staged beside the input folder, on the same file system.
            staged = os.path.join(os.path.dirname(self.indir), os.path.basename(target) + ".staged")
            shutil.copyfile(source, staged)
            os.replace(staged, target)
        else:
            shutil.copyfile(source, target)

    def remove(self, name):
        try:
            os.remove(os.path.join(self.indir, name))
            self.files[name]["removed"] = True
        except FileNotFoundError:
            pass  # deleted by the converter after its conversion

    def wait(self):
        for t in self.threads:
            t.join()


# ---- Checks -------------------------------------------------------------------

def parse_log(logfiles):
    lines = []
    for logfile in logfiles:
        if os.path.exists(logfile):
            lines += open(logfile, errors="replace").read().splitlines()
    per_file = {}
    # Keyed by the file's number: MPEG input is encoded from the temporary
    # WAVE file, so its Ok line names only the output.
    name_re = re.compile(r"[/-](f\d{4})-[a-z]+-[a-z0-9]+\.[a-z0-9]+")
    for line in lines:
        for key in set(name_re.findall(line)):
            per_file.setdefault(key, []).append(line)
    return lines, per_file


def check(args, drops, per_file, outdir, indir, sizes, durations, sources, disk_full_used,
          problems):
    stats = {"good_ok": 0, "disk_full_failures": 0, "bad_logged": 0, "vanished_before": 0,
             "vanished_after": 0, "deleted_originals": 0, "partial_outputs_left": 0}
    for name, info in sorted(drops.files.items()):
        lines = per_file.get(name[:5], [])
        ok = [l for l in lines if "encoded Ok" in l and "--> " + os.path.join(outdir, "") in l]
        errors = [l for l in lines if "ERROR" in l or "Unknown file format" in l or "Error opening" in l]
        out = os.path.join(outdir, os.path.splitext(name)[0] + ".mp2")
        present = os.path.exists(os.path.join(indir, name))
        category, kind = info["category"], info.get("second", info["kind"])

        if category == "bad":
            if ok:
                problems.append(f"{name}: a corrupt file was reported converted")
            elif not lines:
                problems.append(f"{name}: a corrupt file has no log line")
            else:
                stats["bad_logged"] += 1
            if not present:
                problems.append(f"{name}: a corrupt original was deleted")
            continue

        full = [l for l in errors if "No more space" in l or "Cannot create" in l or "writing file" in l]
        # A file written with pauses may be ready just while the disk is full:
        # it then fails as any other file does, checked below.
        if category in ("held", "steps", "preroll", "prealloc") and not any(
                "encoded Ok" in l for l in lines) and not (full and disk_full_used):
            problems.append(f"{name}: a file written with pauses has no Ok line; log: {lines}")
            continue
        if category == "rewrite":
            # The first kind may have been converted before the rewrite; the
            # last Ok line is the one whose output stayed.
            ok = ok[-1:]
        if category == "vanish" and info["removed"] and not ok:
            stats["vanished_before"] += 1
            continue
        if category == "vanish":
            stats["vanished_after"] += 1
        if len(ok) == 0 and full and disk_full_used:
            stats["disk_full_failures"] += 1
            # Outputs appear whole or not at all.
            if os.path.exists(out) and os.path.getsize(out) != sizes[kind]:
                stats["partial_outputs_left"] += 1
                problems.append(f"{name}: a partial output after a full disk")
            if not present:
                problems.append(f"{name}: original deleted although its conversion failed")
            continue
        if len(ok) != 1:
            problems.append(f"{name}: {len(ok)} Ok lines; log: {lines}")
            continue
        stats["good_ok"] += 1
        if not os.path.exists(out):
            problems.append(f"{name}: reported converted but {out} is missing")
            continue
        if os.path.getsize(out) != sizes[kind]:
            problems.append(f"{name}: output of {os.path.getsize(out)} bytes, reference {sizes[kind]}")
        d = duration(out)
        if d is None or abs(d - durations[kind]) > LENGTH_TOLERANCE:
            problems.append(f"{name}: output lasts {d} s, the source {durations[kind]} s")
        similar = match(samples(out), sources[kind])
        if similar < MATCH_MIN:
            problems.append(f"{name}: output audio matches its source {kind} only {similar:.2f}")
        if not present and not info["removed"]:
            stats["deleted_originals"] += 1
    # A stopped or failed conversion leaves no partial file behind.
    for entry in os.listdir(outdir):
        if entry.startswith(".lfpart-"):
            problems.append(f"{entry}: a partial output left in the output folder")
    # Nothing the script made may have vanished without an Ok line.
    for name, info in drops.files.items():
        if info["removed"] or os.path.exists(os.path.join(indir, name)):
            continue
        if not any("encoded Ok" in l for l in per_file.get(name[:5], [])):
            problems.append(f"{name}: original gone without a complete conversion")
    return stats


def drop_in_one_folder(same, kinds, number, rng):
    """A recording x.wav, alone or with another recording named x.mp2."""
    name = f"p{number:04d}"
    kind = rng.choice(sorted(k for k in kinds if k.startswith("wav")))
    other = None
    if rng.random() < 0.5:
        with open(kinds[rng.choice(["mp2s48", "mp2m44"])], "rb") as f:
            other = f.read()
        with open(os.path.join(same, name + ".mp2"), "wb") as f:
            f.write(other)
    shutil.copyfile(kinds[kind], os.path.join(same, name + ".wav"))
    return name, kind, other


def wait_one_folder(same, same_files, logfile, seconds=90):
    """Until every file of the one folder has had its turn."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        text = open(logfile, errors="replace").read() if os.path.exists(logfile) else ""
        if all(os.path.exists(os.path.join(same, n + ".mp2")) if o is None
               else f"{n}.wav: Output would replace" in text for n, _, o in same_files):
            return
        time.sleep(0.5)


def check_one_folder(same, same_files, kinds, sizes, logfile, problems):
    text = open(logfile, errors="replace").read() if os.path.exists(logfile) else ""
    for name, kind, other in same_files:
        wav, mp2 = os.path.join(same, name + ".wav"), os.path.join(same, name + ".mp2")
        with open(kinds[kind], "rb") as f:
            if not os.path.exists(wav) or open(wav, "rb").read() != f.read():
                problems.append(f"one folder: {name}.wav changed or gone")
        if other is not None:
            if not os.path.exists(mp2) or open(mp2, "rb").read() != other:
                problems.append(f"one folder: {name}.mp2, another recording, was replaced")
            if f"{name}.wav: Output would replace" not in text:
                problems.append(f"one folder: no line for {name}.wav refused")
        elif not os.path.exists(mp2) or os.path.getsize(mp2) != sizes[kind]:
            problems.append(f"one folder: {name}.mp2 missing or not the whole output")


def check_memory(label, conv, problems, jobs):
    samples = [kb for t, kb in conv.rss]
    if len(samples) < 9:
        return f"{label}: {len(samples)} samples (too few to judge)"
    third = len(samples) // 3
    first, last = max(samples[:third]), max(samples[-third:])
    text = (f"{label}: VmRSS {min(samples)}-{max(samples)} kB over {len(samples)} samples, "
            f"peak first third {first} kB, last third {last} kB")
    if last > first + RSS_MARGIN_KB + RSS_MARGIN_PER_JOB_KB * (jobs - 1):
        problems.append("memory grew: " + text)
    return text


# ---- Main -------------------------------------------------------------------------

def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("--cli", required=True)
    p.add_argument("--encoder-dir", required=True)
    p.add_argument("--minutes", type=float, default=1.0)
    p.add_argument("--work", required=True)
    p.add_argument("--seed", type=int, default=2024)
    p.add_argument("--no-full-disk", action="store_true")
    p.add_argument("--jobs", type=int, default=1,
                   help="conversions at once of every converter (--jobs of layerforge-cli)")
    args = p.parse_args()

    for tool in ("ffmpeg", "ffprobe", "twolame", "lame"):
        if shutil.which(tool) is None:
            log(f"SKIP: {tool} not found")
            return SKIP
    rng = random.Random(args.seed)
    work = os.path.abspath(args.work)
    if os.path.ismount(os.path.join(work, "out")):
        subprocess.run(["umount", os.path.join(work, "out")])
    shutil.rmtree(work, ignore_errors=True)
    indir, outdir, home = (os.path.join(work, d) for d in ("in", "out", "home"))
    for d in (indir, outdir, home):
        os.makedirs(d)
    env = dict(os.environ, ORVO_HOME=home)
    common = ["--in", indir, "--out", outdir, "--encoder-dir", args.encoder_dir,
              "--bitrate", "192", "--channels", "joint", "--extension", "mp2",
              "--jobs", str(args.jobs)]

    kinds = make_sources(os.path.join(work, "sources"))
    bad = make_bad(os.path.join(work, "sources"), rng)
    sizes = reference_outputs(args.cli, env, kinds, os.path.join(work, "reference"), common)
    durations = {k: duration(v) for k, v in kinds.items()}
    sources = {k: samples(v) for k, v in kinds.items()}
    log("sources: " + ", ".join(f"{k} {durations[k]:.2f} s" for k in sorted(kinds)))

    disk = None
    if not args.no_full_disk and os.geteuid() == 0:
        disk = SmallDisk(outdir, 256)
        if not disk.mounted:
            log("full disk part skipped: tmpfs could not be mounted")
            disk = None
    else:
        log("full disk part skipped: not root" if not args.no_full_disk else "full disk part skipped")

    total = args.minutes * 60.0
    switch = 0.6 * total                       # --keep until here, then --delete
    full_from, full_to = 0.30 * total, 0.42 * total
    drops = Drops(indir, kinds, bad, rng)
    logfile = os.path.join(work, "converter.log")
    logfile2 = os.path.join(work, "converter2.log")
    logfile3 = os.path.join(work, "converter3.log")
    same = os.path.join(work, "same")
    os.makedirs(same)
    same_files = []  # (name, kind, bytes of the other recording of a pair or None)
    one_folder = Converter(args.cli, env, common + ["--in", same, "--out", same, "--keep"],
                           logfile3)
    runs = []
    other = None  # the second converter of run 2
    other_stop = None
    problems = []
    disk_full_used = False
    start = time.monotonic()
    try:
        conv = Converter(args.cli, env, common + ["--keep"], logfile)
        runs.append(("run 1 (--keep)", conv))
        state = "empty"
        while True:
            now = time.monotonic() - start
            if now >= total - 8:
                break
            if disk and state == "empty" and full_from <= now < full_to:
                disk.fill()
                disk_full_used = True
                state = "full"
                log(f"{now:6.1f} s: output disk full")
            if disk and state == "full" and now >= full_to:
                disk.empty()
                state = "done"
                log(f"{now:6.1f} s: output disk has room again")
            if len(runs) == 1 and now >= switch:
                code = conv.stop()
                log(f"{now:6.1f} s: run 1 stopped (exit {code}); run 2 with --delete")
                conv = Converter(args.cli, env, common + ["--delete"], logfile)
                runs.append(("run 2 (--delete)", conv))
                other = Converter(args.cli, env, common + ["--delete"], logfile2)
                other_stop = now + rng.uniform(2.0, max(3.0, 0.3 * total))
            if other is not None and other_stop is not None and now >= other_stop:
                code = other.stop()
                log(f"{now:6.1f} s: the second converter stopped (exit {code}); started again")
                other = Converter(args.cli, env, common + ["--delete"], logfile2)
                other_stop = None
            drops.drop()
            if rng.random() < 0.2:
                same_files.append(drop_in_one_folder(same, kinds, len(same_files), rng))
            time.sleep(rng.uniform(0.4, 1.6))
        drops.wait()
        # Let the converter take what is left: until every file still there
        # has a line, and no line came for a few seconds (a busy machine may
        # take long over one file).
        last_size, quiet_since = -1, time.monotonic()
        while time.monotonic() - start < total + 240:
            size = os.path.getsize(logfile)
            if size != last_size:
                last_size, quiet_since = size, time.monotonic()
            _, per_file = parse_log([logfile, logfile2])
            waiting = [n for n, i in drops.files.items() if n[:5] not in per_file and not i["removed"]]
            if not waiting and time.monotonic() - quiet_since >= 3:
                break
            time.sleep(0.5)
        code = conv.stop()
        if other is not None:
            other.stop()
        wait_one_folder(same, same_files, logfile3)
        one_folder.stop()
        check_one_folder(same, same_files, kinds, sizes, logfile3, problems)
        log(f"{time.monotonic() - start:6.1f} s: run 2 stopped (exit {code})")
        if conv.proc.returncode not in (0, 1):
            problems.append(f"run 2 ended with exit status {conv.proc.returncode}")
        for label, c in runs:
            if c.proc.returncode is not None and c.proc.returncode < 0 and c.proc.returncode != -signal.SIGINT:
                problems.append(f"{label} died of signal {-c.proc.returncode}")

        lines, per_file = parse_log([logfile, logfile2])
        stats = check(args, drops, per_file, outdir, indir, sizes, durations, sources,
                      disk_full_used, problems)
        memory = [check_memory(label, c, problems, args.jobs) for label, c in runs]
    finally:
        if disk:
            disk.empty()
            disk.unmount()

    by_category = {}
    for info in drops.files.values():
        by_category[info["category"]] = by_category.get(info["category"], 0) + 1
    summary = {
        "minutes": args.minutes,
        "files": len(drops.files),
        "by_category": by_category,
        "log_lines": len(lines),
        "full_disk": disk_full_used,
        **stats,
    }
    log("summary: " + json.dumps(summary, sort_keys=True))
    for text in memory:
        log(text)
    for text in problems[:40]:
        log("PROBLEM: " + text)
    if problems:
        log(f"FAILED: {len(problems)} problems; work folder {work}")
        return 1
    log("PASSED")
    return 0


if __name__ == "__main__":
    sys.exit(main())
