#!/usr/bin/env python3
"""The documents that ship with a release, made from docs/ and the top files.

    user_docs.py make --format md|txt [--docs-prefix P] [--known DIR] OUT_DIR FILE...
    user_docs.py check --ext md|txt [--docs-dir D] FILE...

make writes each FILE into OUT_DIR as a user of the release reads it:
sections for builders (their headings are listed in BUILDER_SECTIONS) and
pictures are left out, and a pointer to another document (`docs/NAME.md`, a
link to NAME.md, or NAME.md where NAME is a document of the folder --known)
is turned into the name the document ships under: NAME.md (the Debian
package's /usr/share/doc/orvo, one folder for all), or NAME.txt with Windows
line ends (the zips). --docs-prefix is put before such a pointer: "docs\\"
for the texts at the top of a zip, whose documents are in its docs folder.

check reads the shipped texts (a .gz file is read unpacked) and fails, naming
file and line, on a pointer that leads to no shipped file: an absolute path
under /usr/share/doc/orvo that does not exist, a NAME.EXT (EXT as --ext says)
that is not beside the text or in --docs-dir, a docs/NAME.EXT not in the
docs folder beside the text, a path into the source tree, or words that only
a builder of the source understands (make targets, dist/, "this
repository").
"""
import gzip
import os
import re
import sys

BUILDER_SECTIONS = {"tests", "building", "from the build folder", "tests under wine", "speed"}
HEADING = re.compile(r"^(#+)\s+(.*?)\s*$")
DOCS_POINTER = re.compile(r"\bdocs/([A-Za-z0-9_-]+)\.md\b")
LINK_TARGET = re.compile(r"\]\(([A-Za-z0-9_-]+)\.md(#[^)]*)?\)")
PICTURE = re.compile(r"^\s*!\[[^\]]*\]\([^)]*\)\s*$")
BARE_POINTER = re.compile(r"(?<![\w./\\(-])([A-Za-z0-9_-]+)\.md\b")


def user_text(text, fmt, docs_prefix, known):
    out = []
    skip_level = 0
    in_code = False
    for line in text.splitlines():
        if line.startswith("```"):
            in_code = not in_code
        heading = None if in_code else HEADING.match(line)
        if heading:
            level = len(heading.group(1))
            if skip_level and level > skip_level:
                continue
            skip_level = level if heading.group(2).strip().lower() in BUILDER_SECTIONS else 0
        if skip_level or PICTURE.match(line):
            continue
        ext = "md" if fmt == "md" else "txt"
        line = DOCS_POINTER.sub(lambda m: "%s%s.%s" % (docs_prefix, m.group(1), ext), line)
        line = LINK_TARGET.sub(
            lambda m: "](%s%s.%s%s)" % (docs_prefix, m.group(1), ext, m.group(2) or ""), line)
        line = BARE_POINTER.sub(
            lambda m: "%s%s.%s" % (docs_prefix, m.group(1), ext) if m.group(1) in known
            else m.group(0), line)
        out.append(line.rstrip())
    # No run of empty lines where a section was left out.
    text = re.sub(r"\n{3,}", "\n\n", "\n".join(out).strip("\n") + "\n")
    return text.replace("\n", "\r\n") if fmt == "txt" else text


def make(args):
    fmt, prefix, known = "md", "", set()
    while args and args[0].startswith("--"):
        if args[0] == "--format":
            fmt = args[1]
        elif args[0] == "--docs-prefix":
            prefix = args[1]
        elif args[0] == "--known":
            known = {os.path.splitext(n)[0] for n in os.listdir(args[1]) if n.endswith(".md")}
        else:
            sys.exit("user_docs.py: unknown option %s" % args[0])
        args = args[2:]
    if fmt not in ("md", "txt") or len(args) < 2:
        sys.exit(__doc__)
    out_dir, files = args[0], args[1:]
    os.makedirs(out_dir, exist_ok=True)
    for path in files:
        with open(path, encoding="utf-8") as f:
            text = f.read()
        base = os.path.splitext(os.path.basename(path))[0]
        target = os.path.join(out_dir, "%s.%s" % (base, fmt))
        with open(target, "w", encoding="utf-8", newline="") as f:
            f.write(user_text(text, fmt, prefix, known))
    return 0


# Pointers to shipped documents, and words that belong to the source tree.
POINTER = r"(?<![\w.])((?:/usr/share/doc/orvo/|docs[/\\])?[A-Za-z0-9_.-]*[A-Za-z0-9_-]\.%s)\b"
ABSOLUTE = re.compile(r"/usr/share/doc/orvo/[A-Za-z0-9_.-]+")
SOURCE_WORDS = re.compile(
    r"\bmake (?:windows|package|test|test-package|demo|deps|build)\b|\bdist/|this repository"
    r"|\b(?:bench|packaging|vendle2|layerforge|airtally|recdb|platform|common|tools)/[\w/.-]+\.(?:md|cc|h|py|sh)\b")
# Names a text may mention that are not documents.
NOT_DOCUMENTS = {"CMakeLists.txt"}


def read_text(path):
    """The text of path; a .gz man page unpacked, its escaped hyphens plain."""
    if path.endswith(".gz"):
        with gzip.open(path, "rt", encoding="utf-8", errors="replace") as f:
            return f.read().replace("\\-", "-")
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


def check(args):
    docs_dir, ext = None, "md"
    while args and args[0].startswith("--"):
        if args[0] == "--docs-dir":
            docs_dir = args[1]
        elif args[0] == "--ext":
            ext = args[1]
        else:
            sys.exit("user_docs.py: unknown option %s" % args[0])
        args = args[2:]
    pointer_pattern = re.compile(POINTER % re.escape(ext))
    problems = []
    for path in args:
        here = os.path.dirname(path)
        for number, line in enumerate(read_text(path).splitlines(), 1):
            where = "%s:%d" % (path, number)
            for m in ABSOLUTE.finditer(line):
                if not os.path.exists(m.group(0).rstrip(".")):
                    problems.append("%s: %s does not ship" % (where, m.group(0)))
            for m in SOURCE_WORDS.finditer(line):
                problems.append("%s: \"%s\" speaks of the source tree" % (where, m.group(0)))
            for m in pointer_pattern.finditer(line):
                pointer = m.group(1)
                name = re.split(r"[/\\]", pointer)[-1]
                if pointer.startswith("/usr/") or name in NOT_DOCUMENTS:
                    continue
                places = [os.path.join(here, name)]
                if docs_dir:
                    places.append(os.path.join(docs_dir, name))
                if pointer.startswith(("docs/", "docs\\")):
                    places = [os.path.join(here, "docs", name)]
                if not any(os.path.exists(p) for p in places):
                    problems.append("%s: %s does not ship" % (where, pointer))
    for p in problems:
        print(p)
    return 1 if problems else 0


def main():
    if len(sys.argv) < 2 or sys.argv[1] not in ("make", "check"):
        sys.exit(__doc__)
    return make(sys.argv[2:]) if sys.argv[1] == "make" else check(sys.argv[2:])


if __name__ == "__main__":
    sys.exit(main())
