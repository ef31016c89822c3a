#!/usr/bin/env bash
# Soak: 10,000 files of mixed types in one directory, renamed by parallel
# runs (find -print0 | xargs -0 -n 1 -P nproc), with a content-hash
# inventory before and after. Every file must be accounted for, each renamed
# exactly as a single run would rename it; prints the count of each outcome
# and the wall time beside `file --extension` over the same files.
# Usage: bench/soak.sh [FILES]   (needs file and python3; builds the program)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
count=${1:-10000}
jobs=$(nproc)
make -C "$top" all >/dev/null
program="$top/build/queltrix"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/soak"

# The files, and what a single run would do with each: its new name, or
# its own name when it keeps it. Every tenth base is shared by two files
# with the same type, so their new names collide: exactly one may win.
python3 - "$work/soak" "$count" >"$work/expected" <<'PY'
import os, sys
folder, count = sys.argv[1], int(sys.argv[2])
kinds = [("GIF", b"GIF89a"), ("ZIP", b"PK\x03\x04"), ("JPG", b"\xff\xd8\xff\xe0\x00\x10JFIF\x00"),
         ("EXE", b"MZ"), ("AVI", b"RIFF\x10\x00\x00\x00AVI "), ("BMP", b"BM"),
         ("WAV", b"RIFF\x10\x00\x00\x00WAVEfmt "), ("MID", b"MThd\x00\x00\x00\x06"),
         (None, b"plain text, no signature "), ("short", b"GIF8"), (None, b"")]
for i in range(count):
    extension, start = kinds[i % len(kinds)]
    base = f"P{i // 10:05}" if i % 10 in (0, 1) else f"F{i:05}"
    name = f"{base}.{'CHK' if i % 10 != 1 else 'DAT'}"
    if i % 10 == 1:  # same type as its partner
        extension, start = kinds[(i - 1) % len(kinds)]
    body = start + (b"" if extension in ("short", None) and len(start) < 25 else
                    i.to_bytes(4, "little") * 50)
    if extension == "short":  # 1 to 79 bytes: a run error
        body = start + i.to_bytes(4, "little")
    with open(os.path.join(folder, name), "wb") as out:
        out.write(body)
    group = base if i % 10 in (0, 1) else name
    print(name, extension if extension not in ("short", None) else "-", group)
PY

inventory() {  # content hash and name of every file
  (cd "$work/soak" && find . -type f -print0 | xargs -0 sha256sum | sed 's|  \./| |' | sort)
}
inventory >"$work/before"
cp -r "$work/soak" "$work/soak-master"

echo "$count files in one directory, $jobs runs at a time"
(cd "$work/soak" && find . -type f -print0 |
  xargs -0 -n 1 -P "$jobs" sh -c '"$0" "$1" >/dev/null; echo $?' "$program") >"$work/statuses"
inventory >"$work/after"

# The wall time, on fresh copies of the same files: queltrix and
# file --extension, one process per file each, and file with one process for
# them all.
timed() {  # prints the seconds the command took in a fresh copy
  rm -rf "$work/copy"
  cp -r "$work/soak-master" "$work/copy"
  local start end
  start=$(date +%s.%N)
  (cd "$work/copy" && "$@") >/dev/null 2>&1 || true
  end=$(date +%s.%N)
  echo "$start $end"
}
times=$(timed sh -c "find . -type f -print0 | xargs -0 -n 1 -P $jobs $program"
  timed sh -c "find . -type f -print0 | xargs -0 -n 1 -P $jobs file --brief --extension"
  timed sh -c "find . -type f -print0 | xargs -0 file --extension")
# shellcheck disable=SC2086
python3 - "$work" $times <<'PY'
import collections, sys
work = sys.argv[1]
t = list(map(float, sys.argv[2:]))
def table(path):
    return [line.split(" ", 1) for line in open(path).read().splitlines()]
before, after = table(f"{work}/before"), table(f"{work}/after")
# The same bytes afterwards, each as often as before: nothing lost, nothing
# under two names, nothing new. (Only the empty files share their bytes.)
same_bytes = collections.Counter(h for h, _ in before) == collections.Counter(h for h, _ in after)
empty_hash = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"
now_by_hash = {h: n for h, n in after if h != empty_hash}
now_of = {n: (n if h == empty_hash else now_by_hash.get(h, "?")) for h, n in before}
expected = [line.split() for line in open(f"{work}/expected").read().splitlines()]
groups = collections.defaultdict(list)
for name, extension, group in expected:
    groups[group].append((name, extension))
wrong = []
for group, members in groups.items():
    winners = 0
    for name, extension in members:
        now = now_of[name]
        if extension == "-":
            wrong += [name] if now != name else []
            continue
        target = name.split(".")[0] + "." + extension
        if now == target:
            winners += 1
        elif now != name:
            wrong.append(name)
    if any(e != "-" for _, e in members) and winners != 1:
        wrong.append(group)
lost = sum((collections.Counter(h for h, _ in before) - collections.Counter(h for h, _ in after)).values())
statuses = collections.Counter(open(f"{work}/statuses").read().split())
names = {"0": "renamed", "1": "no match", "2": "refused", "32": "run error", "150": "interrupted"}
print("outcomes:", ", ".join(f"{names.get(s, s)} {c}" for s, c in sorted(statuses.items())))
print(f"files before {len(before)}, after {len(after)}, lost {lost}, same bytes as before: "
      f"{'yes' if same_bytes else 'NO'}, not as a single run would: {len(wrong)}")
print(f"wall time: queltrix per file {t[1] - t[0]:.2f} s; file --brief --extension per file "
      f"{t[3] - t[2]:.2f} s; file --extension, one process for all {t[5] - t[4]:.2f} s")
sys.exit(1 if lost or not same_bytes or wrong else 0)
PY
