#!/usr/bin/env python3
"""Writes COUNT files of 1 KB to LARGEST_KB (200 unless given) into FOLDER for
the batch benchmarks: 70% of them start as one of the eight, the rest are
text, PNG and random bytes.
Usage: make_batch_files.py FOLDER COUNT [LARGEST_KB]"""
import os
import random
import sys

root, count = sys.argv[1], int(sys.argv[2])
largest = int(sys.argv[3]) if len(sys.argv) > 3 else 200  # KB
os.makedirs(root)
random.seed(7)
eight = [b"GIF89a", b"PK\x03\x04", b"\xff\xd8\xff\xe0\x00\x10JFIF\x00", b"MZ\x90\x00", b"BM",
         b"RIFF\x10\x00\x00\x00WAVEfmt ", b"RIFF\x10\x00\x00\x00AVI LIST", b"MThd\x00\x00\x00\x06"]
other = [b"plain text, nothing to see ", b"\x89PNG\r\n\x1a\n", None]
for i in range(count):
    start = random.choice(eight) if random.random() < 0.7 else random.choice(other)
    size = random.randint(1024, largest * 1024)
    body = os.urandom(size) if start is None else start + os.urandom(size - len(start))
    with open(os.path.join(root, f"F{i:05}.CHK"), "wb") as out:
        out.write(body)
