#!/usr/bin/env python3
"""Starts the converter as layerforge.service starts it, without systemd, and
stops it as systemd does: SIGTERM in the middle of a conversion.

    service_test.py UNIT PROGRAM FOLDER

The command line and the environment are the unit's ExecStart= and
Environment=, with the installed program's path replaced by PROGRAM and the
unit's home folder by one inside FOLDER. The folders are set as the
documentation says (--in, --out and --delete saved with --save). Checks that
the converter ends at once with status 0, that its log's last line is the end
line, that the cut-short conversion did not delete its original, and that the
unit asks for what the service needs.
"""
import math
import os
import shlex
import shutil
import signal
import struct
import subprocess
import sys
import time

INSTALLED_PROGRAM = "/usr/bin/layerforge-cli"


def fail(message):
    sys.stderr.write("FAIL: %s\n" % message)
    sys.exit(1)


def read_unit(path):
    """The unit's [Service] settings: name -> list of values."""
    settings = {}
    section = None
    with open(path, encoding="utf-8") as unit:
        for raw in unit:
            line = raw.strip()
            if not line or line.startswith(("#", ";")):
                continue
            if line.startswith("["):
                section = line
                continue
            name, _, value = line.partition("=")
            settings.setdefault((section, name.strip()), []).append(value.strip())
    return settings


def write_wave(path, seconds, rate=44100):
    """A 16-bit stereo tone of the given length."""
    period = [int(12000 * math.sin(2 * math.pi * 440 * i / rate)) for i in range(rate // 10)]
    chunk = b"".join(struct.pack("<hh", s, s) for s in period)
    data_size = len(chunk) * 10 * seconds
    with open(path, "wb") as out:
        out.write(b"RIFF" + struct.pack("<I", 36 + data_size) + b"WAVE")
        out.write(b"fmt " + struct.pack("<IHHIIHH", 16, 1, 2, rate, rate * 4, 4, 16))
        out.write(b"data" + struct.pack("<I", data_size))
        for _ in range(10 * seconds):
            out.write(chunk)


def wait_for(predicate, seconds, what):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if predicate():
            return
        time.sleep(0.01)
    fail("timed out waiting for %s" % what)


def main():
    if len(sys.argv) != 4:
        sys.stderr.write("usage: service_test.py UNIT PROGRAM FOLDER\n")
        return 2
    unit_path, program, folder = sys.argv[1:]
    program = os.path.abspath(program)
    folder = os.path.abspath(folder)
    unit = read_unit(unit_path)
    service = lambda name: unit.get(("[Service]", name), [])

    # What the service needs of its unit.
    exec_start = service("ExecStart")
    if len(exec_start) != 1:
        fail("the unit has %d ExecStart= lines" % len(exec_start))
    argv = shlex.split(exec_start[0])
    if argv[0] != INSTALLED_PROGRAM:
        fail("ExecStart= starts %s, not %s" % (argv[0], INSTALLED_PROGRAM))
    if "--once" in argv:
        fail("the service must watch, not make one pass")
    for name, value in (("Restart", "on-failure"), ("KillSignal", "SIGTERM"),
                        ("DynamicUser", "yes"), ("StateDirectory", "orvo")):
        if service(name) != [value]:
            fail("the unit's %s= is %s, not %s" % (name, service(name), value))
    if unit.get(("[Install]", "WantedBy")) != ["multi-user.target"]:
        fail("the unit is not wanted by multi-user.target")
    environment = dict(item.split("=", 1) for value in service("Environment")
                       for item in shlex.split(value))
    unit_home = environment.get("ORVO_HOME", "")
    if not unit_home.startswith("/var/lib/orvo"):
        fail("ORVO_HOME is %r, not under /var/lib/orvo" % unit_home)

    # The folders, the unit's home moved into the test's folder.
    shutil.rmtree(folder, ignore_errors=True)
    home = os.path.join(folder, "home")
    in_dir = os.path.join(folder, "in")
    out_dir = os.path.join(folder, "out")
    for path in (home, in_dir, out_dir, os.path.join(folder, "stage")):
        os.makedirs(path)
    environment["ORVO_HOME"] = home
    run_env = {"PATH": "/usr/bin:/bin", "LANG": "C.UTF-8"}
    for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS"):
        if name in os.environ:
            run_env[name] = os.environ[name]
    run_env.update(environment)
    argv[0] = program

    # The settings, as docs/linux.md sets them.
    setup = subprocess.run([program, "--in", in_dir, "--out", out_dir, "--delete", "--save",
                            "--once"], env=run_env, cwd=home, capture_output=True, text=True)
    if setup.returncode != 0:
        fail("setting the folders failed (%d): %s%s" % (setup.returncode, setup.stdout,
                                                      setup.stderr))

    # A file long enough to be still converting when the signal comes. It is
    # written beside the input folder and renamed into it when complete.
    staged = os.path.join(folder, "stage", "long.wav")
    write_wave(staged, 600)
    size = os.path.getsize(staged)
    log_path = os.path.join(folder, "log.txt")
    with open(log_path, "w") as log, open(os.path.join(folder, "status.txt"), "w") as status:
        converter = subprocess.Popen(argv, env=run_env, cwd=home, stdout=log, stderr=status)
        try:
            wait_for(lambda: " started" in open(log_path).read(), 30, "the start line")
            original = os.path.join(in_dir, "long.wav")
            os.rename(staged, original)
            # The output grows under a partial name until it is whole.
            wait_for(lambda: any("long." in name and
                                 os.path.getsize(os.path.join(out_dir, name)) > 0
                                 for name in os.listdir(out_dir)),
                     60, "the conversion to begin")
            converter.send_signal(signal.SIGTERM)
            code = converter.wait(timeout=30)
        finally:
            if converter.poll() is None:
                converter.kill()
                converter.wait()
    text = open(log_path).read()
    lines = [line for line in text.splitlines() if line.strip()]
    if "encoded Ok" in text:
        fail("the conversion ended before the signal came; the test's file is too short:\n" + text)
    if code != 0:
        fail("the converter ended with status %d after SIGTERM:\n%s" % (code, text))
    if not lines or not lines[-1].endswith(" terminated"):
        fail("the log does not end with the end line:\n" + text)
    if not os.path.exists(original) or os.path.getsize(original) != size:
        fail("the original of the cut-short conversion is gone or changed:\n" + text)
    print("ok: the converter stopped at SIGTERM mid-conversion:\n  " + "\n  ".join(lines[-3:]))
    shutil.rmtree(folder, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
