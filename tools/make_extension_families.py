#!/usr/bin/env python3
"""Writes src/rename/extension_families_data.inc: which formats each file
name extension names, and which formats are built on which, taken from the
data this machine's packages carry:

- shared-mime-info: /usr/share/mime/packages/freedesktop.org.xml (globs,
  sub-class-of, aliases);
- media-types: /etc/mime.types;
- libmagic-mgc: /usr/share/misc/magic.mgc, the compiled rules, whose records
  carry each rule's extension list and media type as fixed fields;

and the short hand lists below, each entry with its reason.

    tools/make_extension_families.py [OUTPUT]   writes OUTPUT (default: the .inc)
    tools/make_extension_families.py --check FILE
                                                exit 0 when FILE is what the
                                                script writes, 1 when not, 77
                                                when a database is missing

Python 3 standard library only; the output depends on nothing but the three
files and the packages' versions.
"""

import os
import re
import struct
import subprocess
import sys
import xml.etree.ElementTree as ET

FREEDESKTOP = "/usr/share/mime/packages/freedesktop.org.xml"
MIME_TYPES = "/etc/mime.types"
MAGIC = "/usr/share/misc/magic.mgc"
PACKAGES = [("shared-mime-info", FREEDESKTOP), ("media-types", MIME_TYPES),
            ("libmagic-mgc", MAGIC)]
DEFAULT_OUTPUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src",
                              "rename", "extension_families_data.inc")

# The root of every type in the shared MIME database: naming it says nothing
# about a file, so it is no type here and no relation leads to it.
OCTET_STREAM = "application/octet-stream"

# Extensions that names carry for formats the three databases do not list
# under that extension, each with its reason. Types named application/x-ms-*
# here are the script's own names for the roles of a Windows program file.
HAND_GLOBS = [
    ("whl", "application/x-wheel+zip", "a Python wheel is a ZIP archive of a fixed layout"),
    ("ini", "text/x-ini", "settings files of sections and keys are plain text"),
    ("cfg", "text/x-config", "configuration files are plain text"),
    ("conf", "text/x-config", "configuration files are plain text"),
    ("plist", "application/x-plist", "a property list in its XML form"),
    ("aae", "application/x-apple-aae",
     "a phone's photo edit sidecar beside IMG_0001.HEIC is an XML property list"),
    ("dll", "application/x-ms-dll", "a Windows library"),
    ("ocx", "application/x-ms-activex", "an ActiveX control"),
    ("cpl", "application/x-ms-control-panel", "a Control Panel item"),
    ("scr", "application/x-ms-screensaver", "a Windows screen saver"),
    ("sys", "application/x-ms-driver", "a Windows driver"),
    ("efi", "application/efi", "a UEFI program (media-types' name)"),
]

# Formats built on another where the databases say nothing, each with its
# reason: (type, the type it is built on, reason).
HAND_RELATIONS = [
    ("application/x-wheel+zip", "application/zip", "a Python wheel is a ZIP archive"),
    ("text/x-ini", "text/plain", "plain text of sections and keys"),
    ("text/x-config", "text/plain", "plain text"),
    ("application/x-wine-extension-ini", "text/x-ini", "a Windows settings file"),
    ("application/x-plist", "application/xml", "the XML form of a property list"),
    ("application/x-apple-aae", "application/x-plist",
     "a phone's photo edit sidecar is an XML property list"),
    ("application/vnd.microsoft.portable-executable", "application/x-ms-dos-executable",
     "a Windows program file starts with a DOS program"),
    ("application/x-ms-ne-executable", "application/x-ms-dos-executable",
     "a 16-bit Windows program file starts with a DOS program"),
    ("application/x-ms-dll", "application/vnd.microsoft.portable-executable",
     "a Windows library is a Windows program file"),
    ("application/x-ms-activex", "application/x-ms-dll", "an ActiveX control is a library"),
    ("application/x-ms-control-panel", "application/x-ms-dll",
     "a Control Panel item is a library"),
    ("application/x-ms-screensaver", "application/vnd.microsoft.portable-executable",
     "a screen saver is a Windows program"),
    ("application/x-ms-driver", "application/vnd.microsoft.portable-executable",
     "a Windows driver is a Windows program file"),
    ("application/efi", "application/vnd.microsoft.portable-executable",
     "a UEFI program is a Windows program file"),
    ("audio/mp4", "video/mp4",
     "MPEG-4 sound alone (.m4a, .m4b) is the same container as MPEG-4 video"),
    ("video/quicktime", "video/mp4",
     "QuickTime and MPEG-4 files share one box structure; a .mov that holds an MPEG-4 "
     "brand plays as what it is named"),
    ("application/illustrator", "application/pdf",
     "an Illustrator file since version 9 is a PDF file with private data"),
]

RELATION_REASONS = {(child, parent): reason for child, parent, reason in HAND_RELATIONS}
GLOB_REASONS = {ext: reason for ext, _, reason in HAND_GLOBS}

# Names the other databases use for a type the shared MIME database names
# otherwise: (name, the database's type, reason).
HAND_ALIASES = [
    ("application/x-dosexec", "application/x-ms-dos-executable",
     "libmagic's name for a DOS or Windows program"),
    ("application/x-msdos-program", "application/x-ms-dos-executable",
     "media-types' name for a DOS or Windows program"),
]

# Extensions that carry no format: the placeholders that recovery tools,
# copies and downloads leave. A verdict replaces them. Numbers of three
# digits (FILE.000) are placeholders too, where they are no volume of a set.
PLACEHOLDERS = [
    ("chk", "a disk check's recovered cluster chain (FILE0001.CHK)"),
    ("dat", "a generic data file: recovery tools and mail attachments name any content so"),
    ("bin", "a generic binary: downloads and recovery tools name any content so"),
    ("tmp", "a temporary copy of any content"),
    ("temp", "a temporary copy of any content"),
    ("$$$", "a temporary file of DOS programs"),
    ("bak", "a backup copy of any file"),
    ("old", "the earlier copy of any file"),
    ("orig", "the copy a patch or merge keeps of any file"),
    ("backup", "a backup copy of any file"),
    ("file", "a name that says only that it is a file"),
]

# Downloads that a browser or downloader is still writing: the file is not
# finished and the program writing it looks for it under this name.
DOWNLOADS_IN_PROGRESS = [
    ("crdownload", "Chrome and Edge, while downloading"),
    ("part", "Firefox, wget2 and many downloaders, while downloading"),
    ("partial", "Internet Explorer and early Edge, while downloading"),
    ("download", "Safari, while downloading"),
    ("opdownload", "Opera, while downloading"),
    ("!ut", "uTorrent, while downloading"),
    ("!qb", "qBittorrent, while downloading"),
    ("!bt", "BitTorrent, while downloading"),
    ("bc!", "BitComet, while downloading"),
    ("filepart", "WinSCP, while transferring"),
    ("fdmdownload", "Free Download Manager, while downloading"),
    ("xltd", "Xunlei, while downloading"),
    ("wkdownload", "WebKit browsers, while downloading"),
    ("aria2", "aria2's control file beside the download it is writing"),
]

# Types whose names stand for downloads in progress and for placeholders in
# the shared MIME database; their globs join the two lists above.
PARTIAL_DOWNLOAD_TYPE = "application/x-partial-download"
TRASH_TYPE = "application/x-trash"

# Structured syntax suffixes (RFC 6839 and the media type registry): a type
# named with one is built on that syntax.
SUFFIX_BASES = [("+xml", "application/xml"), ("+zip", "application/zip"),
                ("+json", "application/json")]

SOURCE_BITS = [("freedesktop", 1), ("mime.types", 2), ("libmagic", 4), ("hand", 8)]
SOURCE_BIT = dict(SOURCE_BITS)


def package_version(package):
    try:
        out = subprocess.run(["dpkg-query", "-W", "-f=${Version}", package],
                             capture_output=True, text=True, check=False)
        return out.stdout.strip() or "unknown"
    except OSError:
        return "unknown"


class Database:
    def __init__(self):
        self.spelling = {}  # lower-case type -> its spelling
        self.alias = {}  # lower-case alias -> lower-case type
        self.parents = {}  # lower-case type -> {parent: source}
        self.ext_types = {}  # extension -> {type: set of sources}
        self.whole_names = []  # (pattern, kind, case_sensitive, type)
        self.skipped_globs = []
        self.longest_glob = ""
        self.notes = []

    def canonical(self, mime):
        mime = mime.lower()
        return self.alias.get(mime, mime)

    def name_type(self, mime):
        self.spelling.setdefault(mime.lower(), mime)
        return self.canonical(mime)

    def add_glob(self, ext, mime, source):
        mime = self.name_type(mime)
        if mime == OCTET_STREAM:
            return
        self.ext_types.setdefault(ext.lower(), {}).setdefault(mime, set()).add(source)

    def add_parent(self, child, parent, source):
        child, parent = self.name_type(child), self.name_type(parent)
        if parent != OCTET_STREAM and child != parent:
            self.parents.setdefault(child, {}).setdefault(parent, source)


# A glob that is an extension of one component.
PLAIN_GLOB = re.compile(r"\*\.([^*?\[\].]+)")
# A glob that expands to a few extensions: *.anim[1-9j].
CLASS_GLOB = re.compile(r"\*\.([^*?\[\].]+)\[([^\]]+)\]")


def expand_class(chars):
    out = []
    i = 0
    while i < len(chars):
        if i + 2 < len(chars) and chars[i + 1] == "-":
            out += [chr(c) for c in range(ord(chars[i]), ord(chars[i + 2]) + 1)]
            i += 3
        else:
            out.append(chars[i])
            i += 1
    return out


def read_freedesktop(db):
    ns = "{http://www.freedesktop.org/standards/shared-mime-info}"
    root = ET.parse(FREEDESKTOP).getroot()
    types = root.findall(ns + "mime-type")
    for mime_type in types:
        for alias in mime_type.findall(ns + "alias"):
            db.alias[alias.get("type").lower()] = mime_type.get("type").lower()
    for name, canonical, _ in HAND_ALIASES:
        db.alias.setdefault(name, canonical)
    for mime_type in types:
        mime = mime_type.get("type")
        db.name_type(mime)
        for parent in mime_type.findall(ns + "sub-class-of"):
            db.add_parent(mime, parent.get("type"), "freedesktop")
        for glob in mime_type.findall(ns + "glob"):
            pattern = glob.get("pattern")
            case_sensitive = glob.get("case-sensitive") == "true"
            plain = PLAIN_GLOB.fullmatch(pattern)
            chars = CLASS_GLOB.fullmatch(pattern)
            if plain:
                db.add_glob(plain.group(1), mime, "freedesktop")
                if len(plain.group(1)) > len(db.longest_glob):
                    db.longest_glob = plain.group(1)
            elif chars:
                for c in expand_class(chars.group(2)):
                    db.add_glob(chars.group(1) + c, mime, "freedesktop")
            elif not any(c in pattern for c in "*?[]"):
                db.whole_names.append((pattern, "whole", case_sensitive, db.canonical(mime)))
            elif (pattern.endswith("*") and not any(c in pattern[:-1] for c in "*?[]")
                  and not pattern.startswith(".")):
                db.whole_names.append((pattern[:-1], "prefix", case_sensitive,
                                       db.canonical(mime)))
            elif pattern.startswith("*.") and "." in pattern[2:]:
                # *.tar.gz: a name's last extension alone is looked up, and it
                # has a glob of its own.
                pass
            else:
                db.skipped_globs.append(pattern)


def read_mime_types(db):
    with open(MIME_TYPES, encoding="utf-8") as f:
        for line in f:
            words = line.split("#", 1)[0].split()
            if len(words) >= 2:
                for ext in words[1:]:
                    db.add_glob(ext, words[0], "mime.types")


# The compiled rules' layout this script knows: the file's first record is
# its header (magic number, format version, the number of rules in each of
# its two sets); every record that follows is one rule of fixed size with
# the rule's continuation level, its media type and its extensions at fixed
# places.
MAGIC_NUMBER = 0xF11E041C
MAGIC_LAYOUTS = {
    # version: (record size, level offset, type offset, type size, ext offset, ext size)
    18: (376, 0, 224, 80, 312, 64),
}
MIME_SHAPE = re.compile(rb"[a-z0-9.+-]+/[A-Za-z0-9.+_-]+")
EXT_SHAPE = re.compile(rb"[A-Za-z0-9_+!/?@$.~&-]+")


def read_magic(db):
    """The (media type, extension) pairs of the compiled rules; a rule with
    extensions and no media type takes the media type of the nearest rule it
    continues. Returns a line for the generated file's header."""
    with open(MAGIC, "rb") as f:
        data = f.read()
    if len(data) < 16:
        return "libmagic: skipped, the compiled file is too short"
    for order in "<>":
        magic, version, first_set, second_set = struct.unpack(order + "IIII", data[:16])
        if magic == MAGIC_NUMBER:
            break
    else:
        return "libmagic: skipped, the compiled file does not start with its magic number"
    if version not in MAGIC_LAYOUTS:
        return f"libmagic: skipped, format version {version} has a record layout not known here"
    size, level_at, mime_at, mime_size, ext_at, ext_size = MAGIC_LAYOUTS[version]
    records = 1 + first_set + second_set
    if len(data) != records * size:
        return (f"libmagic: skipped, {len(data)} bytes are not {records} records of "
                f"{size} bytes")

    def field(record, at, width):
        return data[record * size + at:record * size + at + width].split(b"\0", 1)[0]

    def level(record):
        return struct.unpack(order + "H", data[record * size + level_at:][:2])[0]

    # The fields must have their shapes throughout, else the layout is not
    # the one assumed and nothing is taken.
    rules = []
    misshapen = 0
    for record in range(1, records):
        mime, ext = field(record, mime_at, mime_size), field(record, ext_at, ext_size)
        misshapen += bool(mime and not MIME_SHAPE.fullmatch(mime))
        misshapen += bool(ext and not EXT_SHAPE.fullmatch(ext))
        rules.append((record, mime, ext))
    if misshapen > 4 or not any(m == b"image/jpeg" and e.startswith(b"jpeg/jpg")
                                for _, m, e in rules):
        return "libmagic: skipped, its fields do not have the shapes of types and extensions"

    set_start = 1
    pairs = 0
    for record, mime, ext in rules:
        if record == 1 + first_set:
            set_start = record
        if not ext or not EXT_SHAPE.fullmatch(ext):
            continue
        if not mime:
            # The media type of the rule this one continues, if any.
            wanted = level(record)
            back = record - 1
            while wanted > 0 and back >= set_start and not mime:
                if level(back) < wanted:
                    wanted = level(back)
                    mime = field(back, mime_at, mime_size)
                back -= 1
        if mime and not MIME_SHAPE.fullmatch(mime):
            mime = b""
        for piece in ext.decode("ascii").split("/"):
            if piece and not any(c in piece for c in "?*"):
                if mime:
                    db.add_glob(piece, mime.decode("ascii"), "libmagic")
                    pairs += 1
                else:
                    db.ext_types.setdefault(piece.lower(), {})
    return (f"libmagic: format version {version}, {records - 1} rules of {size} bytes, "
            f"{pairs} (type, extension) pairs")


def add_derived_relations(db):
    for child, parent, _ in HAND_RELATIONS:
        db.add_parent(child, parent, "hand")
    every = set(db.spelling) | set(db.parents)
    for mime in every:
        mime = db.canonical(mime)
        # Every text type is built on plain text (the shared MIME database's
        # own rule).
        if mime.startswith("text/") and mime != "text/plain":
            db.add_parent(mime, "text/plain", "text")
        for suffix, base in SUFFIX_BASES:
            if mime.endswith(suffix) and mime != base:
                db.add_parent(mime, base, "suffix")


def ancestors(db, mime):
    seen = [mime]
    for t in seen:
        for parent in db.parents.get(t, {}):
            if parent not in seen:
                seen.append(parent)
    return seen


def looks_like_extension(ext, longest):
    return (0 < len(ext) <= longest and ext.isascii() and " " not in ext and "." not in ext
            and any(c.isalpha() for c in ext))


# The sources in the order a verdict's type is taken from: the types of the
# first source that names the verdict's extension.
VERDICT_SOURCES = ["freedesktop", "hand", "mime.types", "libmagic"]

# A family verdict: a format that at least this many other formats, each
# with an extension of its own, are built on. The gap it sits in: MP4, OGG
# and TIF have six or more, ASF three, PDF, GZ and PS two, JPG one, PNG none.
FAMILY_THRESHOLD = 4


class Row:
    def __init__(self, name, types, flags, note):
        self.name = name
        self.types = types  # type -> sources
        self.flags = flags
        self.note = note

    def verdict_types(self):
        for source in VERDICT_SOURCES:
            found = sorted(t for t, sources in self.types.items() if source in sources)
            if found:
                return found
        return []


def build(db):
    placeholders = dict(PLACEHOLDERS)
    downloads = dict(DOWNLOADS_IN_PROGRESS)
    for ext, types in db.ext_types.items():
        if TRASH_TYPE in types:
            placeholders.setdefault(ext, "a backup copy (the shared MIME database's trash type)")
        if PARTIAL_DOWNLOAD_TYPE in types:
            downloads.setdefault(ext, "a download in progress (the shared MIME database)")
    for ext, mime, _ in HAND_GLOBS:
        db.add_glob(ext, mime, "hand")
    longest = len(db.longest_glob)
    rows = []
    dropped = 0
    for ext in sorted(set(db.ext_types) | set(placeholders) | set(downloads)):
        types = db.ext_types.get(ext, {})
        if ext in placeholders or ext in downloads:
            # It carries no format, whatever a database lists for it.
            flags = (["placeholder"] if ext in placeholders else []) + (
                ["in_progress"] if ext in downloads else [])
            note = placeholders.get(ext) or downloads.get(ext)
            if types:
                note += "; its types not kept: " + ", ".join(sorted(types))
            rows.append(Row(ext, {}, flags, note))
        elif looks_like_extension(ext, longest):
            rows.append(Row(ext, types, ["names_format"], ""))
        else:
            dropped += 1
    # Which verdicts are family verdicts: count the types with extensions
    # built on each.
    with_extension = {t for row in rows for t in row.types}
    below = {}
    for mime in with_extension:
        for parent in ancestors(db, mime)[1:]:
            below.setdefault(parent, set()).add(mime)
    for row in rows:
        own = row.verdict_types()
        built_on = set().union(*(below.get(t, set()) for t in own)) - set(own)
        if len(built_on) >= FAMILY_THRESHOLD:
            row.flags.append("family_verdict")
    return rows, dropped


def c_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def sources_letters(sources):
    return "".join(s[0] for s in VERDICT_SOURCES if s in sources)


def emit(db, rows, dropped, magic_line):
    longest = len(db.longest_glob)
    whole = sorted(db.whole_names, key=lambda w: (w[0].lower(), w[1]))
    used = set()
    for row in rows:
        for mime in row.types:
            used.update(ancestors(db, mime))
    for *_, mime in whole:
        used.update(ancestors(db, mime))
    types = sorted(used)
    index = {t: i for i, t in enumerate(types)}

    flat = []
    flat_at = {}

    def type_list(verdict, own):
        # The verdict's types first, then its other types, then what they are
        # built on.
        family = list(verdict) + [t for t in sorted(own) if t not in verdict]
        for mime in list(family):
            for parent in ancestors(db, mime):
                if parent not in family:
                    family.append(parent)
        if len(family) > 255:
            raise SystemExit("too many types for one name")
        key = tuple(family)
        if key not in flat_at:
            flat_at[key] = len(flat)
            flat.extend(index[t] for t in family)
        return flat_at[key], len(verdict), len(own), len(family)

    def row_text(name_at, name, verdict, own, flags):
        types_at, verdict_count, own_count, count = (
            type_list(verdict, own) if own else (0, 0, 0, 0))
        flag_text = " | ".join(flags) if flags else "0"
        return (f"{{{name_at}, {len(name)}, {flag_text}, {verdict_count}, {own_count}, "
                f"{count}, {types_at}}}")

    versions = ", ".join(f"{p} {package_version(p)}" for p, _ in PACKAGES)
    out = []
    w = out.append
    w("// Generated by tools/make_extension_families.py: do not edit; run the script.")
    w("//")
    w(f"// Made from {versions} on Debian:")
    w(f"//   {FREEDESKTOP}: globs, sub-class-of, aliases;")
    w(f"//   {MIME_TYPES}: types and their extensions;")
    w(f"//   {MAGIC}: the compiled rules' extension lists and types.")
    w(f"// {magic_line}.")
    w("// A rule of libmagic with extensions and no type takes the type of the rule")
    w("// it continues; with none, its extensions are known and name no type.")
    w("// Hand entries (h) are the script's, each with its reason there and below.")
    w("//")
    w(f"// An extension is at most {longest} characters: the longest plain glob of the")
    w(f"// shared MIME database, *.{db.longest_glob}. Globs of more than one component")
    w("// (*.tar.gz) are not kept: a name's last extension alone is looked up, and")
    w("// it has a glob of its own. Whole-name globs are kept in a table of their own.")
    w(f"// Not kept, being neither: {' '.join(sorted(set(db.skipped_globs)))}")
    w("// Extensions dropped for not looking like one (no letter, a blank or a")
    w(f"// period, longer than {longest} characters): {dropped}.")
    w("//")
    w("// Relations: each type lists what it is built on, with the source of each")
    w("// relation: freedesktop (sub-class-of), text (every text/ type is built on")
    w("// text/plain, the shared MIME database's rule), suffix (a +xml, +zip or +json")
    w("// type is built on that syntax), hand (the script's, with its reason).")
    w("// application/octet-stream, every type's root, is no type here. Other")
    w("// databases' names for a type of the shared MIME database, by hand:")
    for name, canonical, reason in HAND_ALIASES:
        w(f"//   {name} is {canonical}: {reason}.")
    w("//")
    w("// A verdict's types are those its extension has in the first source that")
    w("// names it, in this order: freedesktop, hand, mime.types, libmagic. A name's")
    w("// types are those of every source.")
    w("//")
    w("// An extension that names nothing known: a specific verdict replaces it and")
    w("// a family verdict leaves it alone. A family verdict is one whose type at")
    w(f"// least {FAMILY_THRESHOLD} other types with extensions are built on; the others are")
    w("// specific. Among the common verdicts:")
    by_name = {row.name: row for row in rows}
    common = ["txt", "xml", "zip", "exe", "tif", "mp4", "htm", "png", "jpg", "gif", "pdf",
              "gz", "ogg", "mp3", "wav", "avi"]
    family = [e.upper() for e in common if "family_verdict" in by_name[e].flags]
    specific = [e.upper() for e in common if "family_verdict" not in by_name[e].flags]
    w(f"//   family: {' '.join(family)};")
    w(f"//   specific: {' '.join(specific)}.")
    w("")
    w(f"inline constexpr std::size_t extension_length_limit = {longest};")
    w("")
    w("// Every type's name, one after another; family_types give each one's place.")
    w("inline constexpr char family_type_names[] =")
    for t in types:
        w(f"    {c_string(t)}")
    w("    ;")
    w("")
    w("// Each type's place in family_type_names, and what it is built on.")
    w("inline constexpr FamilyType family_types[] = {")
    at = 0
    for i, t in enumerate(types):
        parents = db.parents.get(t, {})
        note = "; ".join(f"on {p} ({s}{': ' + RELATION_REASONS[t, p] if s == 'hand' else ''})"
                         for p, s in sorted(parents.items()))
        w(f"    {{{at}, {len(t)}}},  // {i} {t}{': ' + note if note else ''}")
        at += len(t)
    w("};")
    w("")
    body = []
    at = 0
    for row in rows:
        verdict = row.verdict_types()
        text = row_text(at, row.name, verdict, row.types, row.flags)
        if row.types:
            note = "; ".join(f"{t} ({sources_letters(row.types[t])})" for t in sorted(row.types))
            if row.name in GLOB_REASONS:
                note += "; h: " + GLOB_REASONS[row.name]
        else:
            note = row.note or "libmagic names it, with no type"
        body.append(f"    {text},  // {row.name}: {note}")
        at += len(row.name)
    whole_body = []
    at = 0
    for pattern, kind, case_sensitive, mime in whole:
        flags = ["names_format"] + (["prefix"] if kind == "prefix" else []) + (
            ["case_sensitive"] if case_sensitive else [])
        text = row_text(at, pattern, [mime], {mime: {"freedesktop"}}, flags)
        whole_body.append(f"    {text},  // {pattern}{'*' if kind == 'prefix' else ''}: {mime} (f)")
        at += len(pattern)
    if len("".join(types)) >= 65536 or len(flat) >= 65536 or at >= 65536:
        raise SystemExit("tables too large for 16-bit places")
    w("// Lists of type numbers: a name's verdict types first, then its other")
    w("// types, then what they are built on.")
    w("inline constexpr std::uint16_t family_type_lists[] = {")
    for i in range(0, len(flat), 16):
        w("    " + ", ".join(str(x) for x in flat[i:i + 16]) + ",")
    w("};")
    w("")
    w("// Every extension, in lower case, one after another, in order.")
    w("inline constexpr char extension_names[] =")
    line = ""
    for row in rows:
        piece = c_string(row.name)
        if len(line) + len(piece) + 1 > 90:
            w("    " + line)
            line = ""
        line += (" " if line else "") + piece
    w("    " + line)
    w("    ;")
    w("")
    w("// Every extension: its place in extension_names, what it is, and its types")
    w("// with their sources (f freedesktop, h hand, m mime.types, l libmagic).")
    w("inline constexpr ExtensionRow extension_rows[] = {")
    out.extend(body)
    w("};")
    w("")
    w("// Names matched whole (Makefile) or by their start (README*), with their")
    w("// types, in order without regard to case.")
    w("inline constexpr char whole_names[] =")
    for pattern, *_ in whole:
        w(f"    {c_string(pattern)}")
    w("    ;")
    w("inline constexpr ExtensionRow whole_name_rows[] = {")
    out.extend(whole_body)
    w("};")
    return "\n".join(out) + "\n"


def generate():
    db = Database()
    read_freedesktop(db)
    read_mime_types(db)
    magic_line = read_magic(db)
    add_derived_relations(db)
    rows, dropped = build(db)
    return emit(db, rows, dropped, magic_line)


def main(argv):
    missing = [p for p, path in PACKAGES if not os.path.exists(path)]
    check = len(argv) > 1 and argv[1] == "--check"
    if missing:
        message = f"no {' '.join(missing)} on this machine"
        if check and os.environ.get("CI") == "true":
            print(f"{message}: CI installs it, so the install is broken")
            return 1
        print(f"skipped: {message}")
        return 77
    text = generate()
    if check:
        with open(argv[2], encoding="utf-8") as f:
            if f.read() == text:
                return 0
        print(f"{argv[2]} is not what tools/make_extension_families.py writes: run it")
        return 1
    path = argv[1] if len(argv) > 1 else DEFAULT_OUTPUT
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
