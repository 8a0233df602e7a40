#!/usr/bin/env python3
"""Checks the resources of Windows executables and DLLs by reading their PE
resource directory.

    check_resources.py [--icon FILE_NAME=ICO]... VERSION FILE...

Every file must carry a version resource whose fixed part and strings give
VERSION. An executable (.exe) must also carry its manifest (type 24, id 1)
asking for common controls 6, per-monitor DPI awareness and asInvoker and
naming Windows 7 to 10/11 as supported. With --icon, the first icon group of
the file named FILE_NAME must hold the images of ICO.
"""
import struct
import sys
import xml.etree.ElementTree as ElementTree

RT_ICON = 3
RT_GROUP_ICON = 14
RT_VERSION = 16
RT_MANIFEST = 24

SUPPORTED_OS = {
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}": "Windows 7",
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}": "Windows 8",
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}": "Windows 8.1",
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}": "Windows 10 and 11",
}


class PeError(Exception):
    pass


def u16(data, offset):
    return struct.unpack_from("<H", data, offset)[0]


def u32(data, offset):
    return struct.unpack_from("<I", data, offset)[0]


def resources(data):
    """{type: {id: [bytes of each language]}} of a PE file's resources."""
    if data[:2] != b"MZ":
        raise PeError("not an MZ executable")
    pe = u32(data, 0x3C)
    if data[pe:pe + 4] != b"PE\0\0":
        raise PeError("no PE header")
    sections = u16(data, pe + 6)
    optional_size = u16(data, pe + 20)
    optional = pe + 24
    magic = u16(data, optional)
    directories = optional + (96 if magic == 0x10B else 112)
    if magic not in (0x10B, 0x20B):
        raise PeError("unknown optional header 0x%x" % magic)
    count = u32(data, directories - 4)
    if count <= 2:
        return {}
    rsrc_rva, rsrc_size = struct.unpack_from("<II", data, directories + 2 * 8)
    if rsrc_rva == 0 or rsrc_size == 0:
        return {}
    table = optional + optional_size
    spans = []
    for index in range(sections):
        entry = table + 40 * index
        virtual_size, virtual_address, raw_size, raw_pointer = struct.unpack_from(
            "<IIII", data, entry + 8)
        spans.append((virtual_address, max(virtual_size, raw_size), raw_pointer))

    def file_offset(rva):
        for address, size, pointer in spans:
            if address <= rva < address + size:
                return pointer + rva - address
        raise PeError("address 0x%x is in no section" % rva)

    base = file_offset(rsrc_rva)

    def directory(offset, depth):
        named, numbered = struct.unpack_from("<HH", data, base + offset + 12)
        result = {}
        for index in range(named + numbered):
            name, target = struct.unpack_from("<II", data, base + offset + 16 + 8 * index)
            key = ("name@%x" % (name & 0x7FFFFFFF)) if name & 0x80000000 else name
            if target & 0x80000000:
                if depth >= 3:
                    raise PeError("resource directory too deep")
                result[key] = directory(target & 0x7FFFFFFF, depth + 1)
            else:
                data_rva, size = struct.unpack_from("<II", data, base + target)
                start = file_offset(data_rva)
                result[key] = data[start:start + size]
        return result

    tree = directory(0, 1)
    # Flattens the language level: {type: {id: [data, ...]}}.
    return {kind: {ident: list(languages.values()) for ident, languages in ids.items()}
            for kind, ids in tree.items()}


def check_version(name, blobs, version, problems):
    if not blobs:
        problems.append("%s: no version resource" % name)
        return
    blob = blobs[0]
    signature = struct.pack("<I", 0xFEEF04BD)
    at = blob.find(signature)
    if at < 0:
        problems.append("%s: the version resource has no fixed part" % name)
        return
    ms, ls = struct.unpack_from("<II", blob, at + 8)
    fixed = "%d.%d.%d" % (ms >> 16, ms & 0xFFFF, ls >> 16)
    if fixed != version:
        problems.append("%s: file version %s, not %s" % (name, fixed, version))
    for key in ("FileVersion", "ProductVersion"):
        entry = (key + "\0").encode("utf-16-le")
        where = blob.find(entry)
        if where < 0:
            problems.append("%s: no %s string" % (name, key))
            continue
        value_at = where + len(entry)
        value_at += (-value_at) % 4  # values are aligned to 32 bits
        value = blob[value_at:value_at + 2 * (len(version) + 1)].decode("utf-16-le", "replace")
        if value != version + "\0":
            problems.append("%s: %s is %r, not %s" % (name, key, value.rstrip("\0"), version))


def check_manifest(name, table, problems):
    manifests = table.get(RT_MANIFEST, {}).get(1)
    if not manifests:
        problems.append("%s: no manifest (resource 24, id 1)" % name)
        return
    text = manifests[0].decode("utf-8", "replace")
    try:
        root = ElementTree.fromstring(manifests[0])
    except ElementTree.ParseError as error:
        # Windows refuses to start a program whose manifest is not well formed.
        problems.append("%s: the manifest is not well-formed XML: %s" % (name, error))
        return
    if root.tag != "{urn:schemas-microsoft-com:asm.v1}assembly":
        problems.append("%s: the manifest's root is %s, not an assembly" % (name, root.tag))
    wanted = {
        "common controls 6": ('name="Microsoft.Windows.Common-Controls"', 'version="6.0.0.0"'),
        "asInvoker": ('level="asInvoker"',),
        "per-monitor DPI awareness": ("true/pm</dpiAware>", "PerMonitorV2"),
    }
    for what, needles in wanted.items():
        if not all(needle in text for needle in needles):
            problems.append("%s: the manifest does not ask for %s" % (name, what))
    for guid, system in SUPPORTED_OS.items():
        if guid not in text:
            problems.append("%s: the manifest does not name %s as supported" % (name, system))


def check_icon(name, table, ico_path, problems):
    groups = table.get(RT_GROUP_ICON, {})
    if not groups:
        problems.append("%s: no icon" % name)
        return
    first = groups[sorted(groups, key=lambda key: (isinstance(key, str), key))[0]][0]
    with open(ico_path, "rb") as ico:
        icon_file = ico.read()
    wanted = u16(icon_file, 4)
    if u16(first, 4) != wanted:
        problems.append("%s: the first icon holds %d images, %s has %d" %
                        (name, u16(first, 4), ico_path, wanted))
        return
    icons = table.get(RT_ICON, {})
    for index in range(wanted):
        image_id = u16(first, 6 + 14 * index + 12)
        size, offset = struct.unpack_from("<II", icon_file, 6 + 16 * index + 8)
        if icons.get(image_id, [b""])[0] != icon_file[offset:offset + size]:
            problems.append("%s: image %d of the first icon is not %s's" % (name, index, ico_path))


def main(argv):
    icons = {}
    while len(argv) > 1 and argv[1] == "--icon":
        target, _, path = argv[2].partition("=")
        icons[target.lower()] = path
        del argv[1:3]
    if len(argv) < 3:
        sys.stderr.write(__doc__)
        return 2
    version = argv[1]
    problems = []
    for path in argv[2:]:
        name = path.replace("\\", "/").rsplit("/", 1)[-1]
        with open(path, "rb") as binary:
            data = binary.read()
        try:
            table = resources(data)
        except (PeError, struct.error) as error:
            problems.append("%s: %s" % (name, error))
            continue
        check_version(name, [blob for blobs in table.get(RT_VERSION, {}).values()
                             for blob in blobs], version, problems)
        if name.lower().endswith(".exe"):
            check_manifest(name, table, problems)
        if name.lower() in icons:
            check_icon(name, table, icons[name.lower()], problems)
    for problem in problems:
        sys.stderr.write(problem + "\n")
    if not problems:
        print("resources ok: %s" % ", ".join(p.rsplit("/", 1)[-1] for p in argv[2:]))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(list(sys.argv)))
