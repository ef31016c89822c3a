#!/usr/bin/env bash
# Measures queltrix against the start-up floor and the usual tools, side by
# side in one run, and prints the commands, a table of medians and ratios and
# the goals. Needs hyperfine, gcc, file and GNU time (Debian packages
# hyperfine, gcc, file, time); builds the program first.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
runs=${RUNS:-1000}
batch_runs=${BATCH_RUNS:-5}

for tool in hyperfine gcc file /usr/bin/time python3; do
  command -v "$tool" >/dev/null || { echo "missing: $tool (apt-get install hyperfine gcc file time python3)"; exit 1; }
done
make -C "$top" all >/dev/null
program="$top/build/queltrix"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
printf 'int main(void) { return 0; }\n' >nothing.c
gcc -O2 -static -o nothing-static nothing.c

# Samples: a text file that matches nothing, a GIF that already has its name,
# a GIF to rename, and a batch of 1000 files of mixed types.
head -c 300 /dev/zero | tr '\0' 't' >NOTES.TXT
{ printf 'GIF89a'; head -c 200 /dev/zero; } >PICTURE.GIF
cp PICTURE.GIF master.gif
# A gzip file, known only to the extended table, that already has its name.
{ printf '\037\213\010'; head -c 200 /dev/zero; } >DATA.GZ
mkdir master
python3 - <<'PY'
import os
kinds = [b"GIF89a", b"PK\x03\x04", b"\xff\xd8\xff\xe0\x00\x10JFIF\x00", b"MZ", b"BM",
         b"RIFF\x10\x00\x00\x00WAVEfmt ", b"MThd\x00\x00\x00\x06", b"plain text "]
for i in range(1000):
    with open(f"master/F{i:04}.CHK", "wb") as out:
        out.write(kinds[i % len(kinds)] + bytes(500))
PY

hyper() {  # name, then hyperfine arguments
  local name=$1
  shift
  echo "hyperfine $*"
  hyperfine -N -i --style basic --export-json "$name.json" "$@" >/dev/null 2>"$name.err" ||
    { cat "$name.err"; exit 1; }
}

echo "Commands measured (working directory $work):"
hyper single --warmup 100 --runs "$runs" \
  -n 'true' '/bin/true' \
  -n 'static C, does nothing' './nothing-static' \
  -n 'queltrix, no match' "$program NOTES.TXT" \
  -n 'queltrix, refused rename' "$program PICTURE.GIF" \
  -n 'queltrix (+W+X), extended match' "$program (+W+X) DATA.GZ" \
  -n 'file --brief --extension' 'file --brief --extension NOTES.TXT' \
  -n 'file --brief --mime-type' 'file --brief --mime-type NOTES.TXT'
hyper rename --warmup 20 --runs "$((runs / 4))" --prepare "bash -c 'cp master.gif FOO.BAR; rm -f FOO.GIF'" \
  -n 'static C, does nothing' './nothing-static' \
  -n 'queltrix, full rename' "$program FOO.BAR"
hyper batch --warmup 1 --runs "$batch_runs" --prepare "bash -c 'rm -rf b; cp -r master b'" \
  -n 'find -exec queltrix (1000 files)' "find b -type f -exec $program {} ;" \
  -n 'file --extension + mv -n loop (1000 files)' \
  "bash -c 'for f in b/*; do e=\$(file --brief --extension \"\$f\"); e=\${e%%/*}; [ \"\$e\" = \"???\" ] || mv -n \"\$f\" \"\${f%.*}.\$e\"; done'"

peak_kb() {  # median peak resident set of 21 runs, in KB
  for _ in $(seq 21); do { /usr/bin/time -f %M "$@" 2>&1 >/dev/null || true; } | tail -n 1; done | sort -n | sed -n 11p
}
floor_kb=$(peak_kb ./nothing-static)
queltrix_kb=$(peak_kb "$program" NOTES.TXT)
file_kb=$(peak_kb file --brief --extension NOTES.TXT)

python3 - "$floor_kb" "$queltrix_kb" "$file_kb" <<'PY'
import json, sys
floor_kb, queltrix_kb, file_kb = map(int, sys.argv[1:])
def medians(name):
    return {r["command"]: r["median"] * 1000 for r in json.load(open(f"{name}.json"))["results"]}
single, rename, batch = medians("single"), medians("rename"), medians("batch")
floor = single["static C, does nothing"]
print(f"\n{'command':45} {'median ms':>10} {'x static C':>11}")
for table, base in ((single, floor), (rename, rename["static C, does nothing"])):
    for command, median in table.items():
        print(f"{command:45} {median:10.3f} {median / base:11.2f}")
loop = batch["file --extension + mv -n loop (1000 files)"]
for command, median in batch.items():
    print(f"{command:45} {median:10.1f} {median / loop:11.2f}  (x the file loop)")
print(f"\npeak memory: static C {floor_kb} KB, queltrix {queltrix_kb} KB, file {file_kb} KB")
ours = single["queltrix, no match"]
goals = [
    ("queltrix within 1.15x of the static C floor", ours / floor, ours <= 1.15 * floor),
    ("queltrix at least 3x faster than file --extension", single["file --brief --extension"] / ours,
     single["file --brief --extension"] >= 3 * ours),
    ("queltrix peak memory within 1.5x of the floor's", queltrix_kb / floor_kb,
     queltrix_kb <= 1.5 * floor_kb),
]
print()
for text, ratio, met in goals:
    print(f"{'met ' if met else 'MISSED'} {text}: {ratio:.2f}")
PY

# The Windows build under Wine, against a static Windows C program that does
# nothing, both started by the same Wine with one server kept up.
if command -v wine >/dev/null && command -v x86_64-w64-mingw32-gcc-posix >/dev/null; then
  make -C "$top" windows >/dev/null
  export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d"
  setarch x86_64 -R wineboot -i >/dev/null 2>&1
  wineserver -w
  wineserver -p </dev/null >/dev/null 2>&1 || true  # one server kept up for all the runs
  trap 'wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
  x86_64-w64-mingw32-gcc-posix -O2 -static -o nothing.exe nothing.c
  cp "$top/build-windows/queltrix.exe" queltrix.exe
  echo
  hyper wine --warmup 20 --runs "${WINE_RUNS:-200}" \
    -n 'static Windows C, does nothing (Wine)' 'wine nothing.exe' \
    -n 'queltrix.exe, no match (Wine)' 'wine queltrix.exe NOTES.TXT'
  python3 - <<'PY'
import json
results = {r["command"]: r["median"] * 1000 for r in json.load(open("wine.json"))["results"]}
floor = results["static Windows C, does nothing (Wine)"]
for command, median in results.items():
    print(f"{command:45} {median:10.3f} {median / floor:11.2f}")
ratio = results["queltrix.exe, no match (Wine)"] / floor
print(f"{'met ' if ratio <= 1.15 else 'MISSED'} queltrix.exe within 1.15x of the Windows floor under Wine: {ratio:.2f}")
PY
else
  echo "Windows figures skipped: needs wine and mingw-w64"
fi
