#!/usr/bin/env python3
"""Writes the demo's sample files: real small files of each kind, under names
whose extension was lost or is wrong, plus two that no signature matches."""
import io
import struct
import wave
import zipfile
from pathlib import Path

here = Path(__file__).resolve().parent


def gif() -> bytes:
    # 4x4 picture, two colours, with a comment block so it exceeds one record.
    comment = b"made for the demo of a file-type renamer, four by four pixels"
    return (b"GIF89a" + struct.pack("<HHBBB", 4, 4, 0x80, 0, 0) + b"\xff\xff\xff\x00\x00\x00"
            + b"\x21\xfe" + bytes([len(comment)]) + comment + b"\x00"
            + b"\x2c" + struct.pack("<HHHHB", 0, 0, 4, 4, 0) + b"\x02\x04\x84\x8f\xa9\x0b\x00\x3b")


def zip_archive() -> bytes:
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", zipfile.ZIP_DEFLATED) as archive:
        archive.writestr("readme.txt", "A small archive for the demo.\n" * 4)
    return buffer.getvalue()


def bmp() -> bytes:
    width, height = 4, 4
    row = b"\x00\x00\xff" * width
    pixels = row * height
    header = b"BM" + struct.pack("<IHHI", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return header + info + pixels


def wav() -> bytes:
    buffer = io.BytesIO()
    with wave.open(buffer, "wb") as sound:
        sound.setnchannels(1)
        sound.setsampwidth(1)
        sound.setframerate(8000)
        sound.writeframes(bytes([128]) * 400)
    return buffer.getvalue()


def midi() -> bytes:
    track = b"\x00\x90\x3c\x40\x60\x80\x3c\x40\x00\xff\x2f\x00"
    text = b"\x00\xff\x01" + bytes([60]) + b"a single middle C, written for the demo of the renamer......"
    body = text + track
    return (b"MThd" + struct.pack(">IHHH", 6, 0, 1, 96)
            + b"MTrk" + struct.pack(">I", len(body)) + body)


samples = {
    "FILE0001.CHK": gif(),
    "FILE0002.CHK": zip_archive(),
    "PICTURE": bmp(),
    "SOUND.DAT": wav(),
    "TUNE.TXT": midi(),
    "NOTES.GIF": b"Plain text is no picture, whatever its name says.\n" * 3,
    "TINY.DAT": b"GIF89a",  # shorter than one record
}
for name, content in samples.items():
    (here / name).write_bytes(content)
