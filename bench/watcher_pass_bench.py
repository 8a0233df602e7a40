#!/usr/bin/env python3
"""One watcher pass over a folder of files none of which is audio.

    watcher_pass_bench.py BUILD/bin/layerforge-cli [FILES] [WORK]

Makes FILES (default 2000) small text files named .wav, runs
`layerforge-cli --once --keep` on them with a fresh home folder, and prints the
time of the pass that takes them (the run's wall time less the second that
--once waits for files to stand still), then of a second run, which finds
every file marked. Each file is listed, looked at, claimed, probed, logged
and marked; the marks file gets one appended line per file.
"""

import os
import shutil
import subprocess
import sys
import time


def main():
    cli = os.path.abspath(sys.argv[1])
    files = int(sys.argv[2]) if len(sys.argv) > 2 else 2000
    work = os.path.abspath(sys.argv[3] if len(sys.argv) > 3 else "watcher-pass-bench")
    shutil.rmtree(work, ignore_errors=True)
    for d in ("in", "out", "home"):
        os.makedirs(os.path.join(work, d))
    for i in range(files):
        with open(os.path.join(work, "in", f"note{i:05d}.wav"), "w") as f:
            f.write("not audio\n")
    env = dict(os.environ, ORVO_HOME=os.path.join(work, "home"))
    args = [cli, "--in", os.path.join(work, "in"), "--out", os.path.join(work, "out"),
            "--keep", "--once"]
    for label, wait in (("first run (takes every file)", 1.0), ("second run (all marked)", 0.0)):
        start = time.monotonic()
        r = subprocess.run(args, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        took = time.monotonic() - start - wait
        lines = r.stdout.count(b"Unknown file format")
        print(f"{label}: {took:.2f} s for {files} files, {lines} lines")
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
