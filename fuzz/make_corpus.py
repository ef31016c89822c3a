#!/usr/bin/env python3
"""Writes the fuzzers' seed corpora from the cases the unit tests use."""
from pathlib import Path

here = Path(__file__).resolve().parent

command_texts = [
    " pic.dat", "pic.dat", "   pic.dat", "  pic.dat  other", "", " ", " (+S) pic.dat",
    "   (+D) pic.dat", " (+S5,-D) pic.dat", " (-N) (+3) pic.dat", " (+D)(+3)pic.dat",
    " ( ) pic.dat", " (,) pic.dat", " (+A)   pic.dat", " (+S pic.dat", " (+S,+D pic.dat",
    " (+1 pic.dat", " (x) pic.dat", " (-) x", " (+Z9) x", "(+D) (x) y", " x\0y z",
    "\tpic", " " + "A" * 100,
]
names = [
    "ABCDEFGHI", "ABCDEFGH.TXTX", "X.Y.Z", "A.B.", ".X", "..", "A//B", "SUB.DIR/X", "1:FOO",
    "::", "F*O", "F\x80O", "ABCDEFGH.TXT", "FOO.", "../X", "/FOO", "SUB/", "A/B", "F?O",
    "LONGDIRECTORYNAME/F.X", "a:foo.bat", "FOO:", "A:FOO:", "A:", "COM1.TXT", "A:CON", "NUL",
    "nul:", "PRN", "lpt1:", ":CO", "CON", "POINTER$:", "PI:stream", "C:\\DIR\\X.Y",
]
gif = b"GIF89a" + bytes(100)
contents = {
    "gif": gif, "zip": b"PK\x03\x04" + bytes(100), "jpg": b"\xff\xd8\xff\xe0\x00\x10JFIF" + bytes(90),
    "exe": b"MZ" + bytes(100), "avi": b"RIFF\x10\0\0\0AVI " + bytes(90),
    "bmp": b"BM" + bytes(100), "wav": b"RIFF\x10\0\0\0WAVE" + bytes(90),
    "mid": b"MThd" + bytes(100), "short": b"GIF89a", "empty": b"",
}


def run_input(flags, command, content, errors=(0, 0), interrupt=0, more=0, size=0):
    command = command.encode("latin-1")
    return bytes([flags, errors[0], errors[1], size, interrupt, more, len(command)]) + command + content


runs = {f"{kind}_file": run_input(0x01, " FILE.CHK", content) for kind, content in contents.items()}
runs.update({
    "target_appears": run_input(0x81, " FOO.BAR", gif),
    "console": run_input(0x00, " CON", b"GIF89a\r\n"),
    "nul": run_input(0x00, " NUL", b""),
    "printer": run_input(0x00, " PRN", b""),
    "serial_device": run_input(0x20, " COM1", b"PK\x03\x04"),
    "pass_through": run_input(0x01, " PI:stream", gif),
    "not_found": run_input(0x01, " FOO.BAR", gif, errors=(1, 0)),
    "too_many_files": run_input(0x01, " FOO.BAR", gif, errors=(3, 0)),
    "long_name": run_input(0x01, " C:\\TMP\\PICTURE.DAT", gif),
    "directory": run_input(0x01, " ..\\FILE.DAT", gif),
    "interrupted": run_input(0x01, " FOO.BAR", gif, interrupt=9),
    "read_fails": run_input(0x09, " FOO.BAR", gif),
    "close_fails": run_input(0x11, " FOO.BAR", gif),
    # Option groups: N 0x20, W 0x40, X 0x80 in the sixth byte.
    "dry_run": run_input(0x01, " FOO.BAR", gif, more=0x20),
    "why_bmp": run_input(0x01, " FILE.CHK", b"BM\x96\x00\x00\x00" + bytes(100), more=0x40),
    "extended_gz": run_input(0x01, " FILE.CHK", b"\x1f\x8b\x08" + bytes(100), more=0xE0),
    "extended_html": run_input(0x01, " PAGE.DAT", b"\xef\xbb\xbf\n<!DOCTYPE html>" + bytes(80), more=0xC0),
    "why_zip": run_input(0x01, " A.CHK", b"PK\x03\x04\x14\x00\x00\x00" + bytes(100), more=0x40),
    # A reported size (0x10 in the sixth byte): from 0x80 up, 2^64-1 shifted right.
    "why_zip_huge": run_input(0x01, " A.CHK", b"PK\x03\x04\x14\x00\x00\x00" + bytes(10)
                              + b"\xfe\xff\xff\xff" * 2 + b"\xff" * 4 + bytes(60), more=0x50, size=0x81),
    "extended_odt": run_input(0x01, " DOC.CHK", b"PK\x03\x04\x0a\x00\x00\x00\x00\x00" + bytes(16)
                              + b"\x08\x00\x00\x00mimetypeapplication/vnd.oasis.opendocument.textPK", more=0xC0),
    "extended_svg": run_input(0x01, " PIC.CHK", b'<?xml version="1.0"?>\n<svg>' + bytes(60), more=0xC0),
    "typed_group": run_input(0x01, " (+N,+W) FOO.BAR", gif),
    "extended_text": run_input(0x01, " NOTES.CHK", b"Plain notes, by hand.\n" * 8, more=0xC0),
    "extended_dll": run_input(0x01, " LIB.CHK", b"MZ\x90\0" + bytes(56) + b"\x80\0\0\0" + bytes(64)
                              + b"PE\0\0\x4c\x01\x03\0" + bytes(12) + b"\xe0\0\x02\x21" + bytes(100),
                              more=0xC0),
    # A compound document whose directory, sector 0 at 512, names WordDocument.
    "extended_doc": run_input(0x01, " REPORT.CHK", b"\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1" + bytes(16)
                              + b"\x3e\0\x03\0\xfe\xff\x09\0\x06\0" + bytes(482)
                              + "Root Entry".encode("utf-16-le").ljust(64, b"\0") + b"\x16\0\x05" + bytes(61)
                              + "WordDocument".encode("utf-16-le").ljust(64, b"\0") + b"\x1a\0\x02" + bytes(61)
                              + bytes(256), more=0xC0),
})

# The batch: an options byte (N 1, W 2, X 4, NUL endings 8), an encoding byte
# (0 bytes, 1 a UTF-8 mark, 2 UTF-16LE, 3 UTF-16BE; 0x10 and 0x20 edit the
# log the undo reads; 0x40 whole names), the tree, the list.
DIRECTORIES = ["", "D/", "FOUND.000/"]
STEMS = ["A", "B", "FILE0001", "X"]
EXTENSIONS = [".DAT", ".GIF", ".ZIP", "", ".CHK", ".EXE"]
KINDS = ["gif", "zip", "exe", "bmp", "text", "empty", "short", "jpg"]


def place(directory, kind=None):
    for byte in range(0x40):
        if DIRECTORIES[byte % 3] == directory and (kind is None or KINDS[(byte // 4) % 8] == kind):
            return byte
    raise ValueError(directory)


def name(stem, extension):
    return STEMS.index(stem) + 4 * EXTENSIONS.index(extension)


def batch_input(options, tree, listed, encoding=0):
    data = bytes([options, encoding, len(tree)])
    for (directory, stem, extension, kind) in tree:
        data += bytes([place(directory, kind), name(stem, extension)])
    for (directory, stem, extension) in listed:
        data += bytes([place(directory), name(stem, extension)])
    return data


tree = [("", "A", ".DAT", "gif"), ("", "B", ".DAT", "gif"), ("", "B", ".GIF", "zip"),
        ("FOUND.000/", "FILE0001", ".CHK", "zip"), ("D/", "X", "", "text"),
        ("D/", "A", ".ZIP", "gif"), ("D/", "A", ".DAT", "zip")]
listed = [("", "A", ".DAT"), ("", "B", ".DAT"), ("", "B", ".GIF"), ("FOUND.000/", "FILE0001", ".CHK"),
          ("D/", "X", ""), ("D/", "A", ".ZIP"), ("D/", "A", ".DAT"), ("", "A", ".GIF"), ("", "X", ".DAT")]
batches = {f"batch_{options:02}": batch_input(options, tree, listed) for options in (0, 1, 2, 4, 5, 8)}
batches["collision"] = batch_input(1, [("", "A", ".DAT", "gif"), ("", "A", ".CHK", "gif")],
                                   [("", "A", ".DAT"), ("", "A", ".CHK")])
batches["odd_names"] = batch_input(0, tree[:2], listed[:2]) + bytes([0xf0, 0, 0xf1, 1, 0xf2, 2, 0xf3, 3])
batches["blanks_and_lf"] = batch_input(8, tree[:2], listed[:2]) + bytes([0xf0, 6, 0xf1, 7, 0xf2, 8])
for encoding in (1, 2, 3, 0x30):
    batches[f"encoded_{encoding:02x}"] = batch_input(0, tree, listed, encoding)
batches["whole_names"] = batch_input(0, tree, listed, 0x40)
batches["whole_names_dry"] = batch_input(1, tree, listed + listed[:3], 0x40)
batches["dry_twice_and_after"] = batch_input(1, tree, listed + listed[:3] + [("", "A", ".GIF")], 2)

for target, seeds in {
    "command_line": {f"text{i:02}": t.encode("latin-1") for i, t in enumerate(command_texts)},
    "name_rules": {f"name{i:02}": n.encode("latin-1") for i, n in enumerate(names)},
    "whole_run": runs,
    "batch": batches,
}.items():
    folder = here / "corpus" / target
    folder.mkdir(parents=True, exist_ok=True)
    for name, data in seeds.items():
        (folder / name).write_bytes(data)
