#!/usr/bin/env bash
# Times the extended table with the why line, (+W+X), on a GIF, a gzip file,
# an SVG drawing, and a Word document, a disc image and a ZIP (each with one
# more read: the directory, the volume descriptor, the last block) against a
# default run on the GIF, and prints the ratios and the goals: within 1.05x
# for rules on the first block, within 1.15x for those with one more read.
# Each file already has its extension, so no run renames anything. Needs
# hyperfine and python3; builds the program first.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
runs=${RUNS:-2000}
for tool in hyperfine python3; do
  command -v "$tool" >/dev/null || { echo "missing: $tool"; exit 1; }
done
make -C "$top" all >/dev/null
program="$top/build/queltrix"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
{ printf 'GIF89a'; head -c 2000 /dev/zero; } >PICTURE.GIF
seq 1 2000 | gzip -9 >DATA.GZ
printf '<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16"><rect width="16" height="16"/></svg>\n' >ICON.SVG
cp "$top/tests/fixtures/extended/doc.bin" REPORT.DOC
cp "$top/tests/fixtures/extended/iso.bin" DISC.ISO
cp "$top/tests/fixtures/extended/pptx.bin" SLIDES.ZIP

hyperfine -N -i --warmup 200 --runs "$runs" --style basic --export-json extended.json \
  -n 'default, GIF' "$program PICTURE.GIF" \
  -n '(+W+X), GIF' "$program (+W+X) PICTURE.GIF" \
  -n '(+W+X), GZ' "$program (+W+X) DATA.GZ" \
  -n '(+W+X), SVG' "$program (+W+X) ICON.SVG" \
  -n '(+W+X), DOC' "$program (+W+X) REPORT.DOC" \
  -n '(+W+X), ISO' "$program (+W+X) DISC.ISO" \
  -n '(+W+X), ZIP' "$program (+W+X) SLIDES.ZIP" >/dev/null

python3 - <<'PY'
import json
results = {r["command"]: r["median"] * 1000 for r in json.load(open("extended.json"))["results"]}
base = results["default, GIF"]
print(f"{'command':20} {'median ms':>10} {'x default':>10}")
for command, median in results.items():
    print(f"{command:20} {median:10.3f} {median / base:10.3f}")
print()
for command, goal in (("(+W+X), GIF", 1.05), ("(+W+X), GZ", 1.05), ("(+W+X), SVG", 1.05),
                      ("(+W+X), DOC", 1.15), ("(+W+X), ISO", 1.15), ("(+W+X), ZIP", 1.15)):
    ratio = results[command] / base
    print(f"{'met ' if ratio <= goal else 'MISSED'} {command} within {goal}x of the default GIF run: {ratio:.3f}")
PY
