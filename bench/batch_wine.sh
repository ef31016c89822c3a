#!/usr/bin/env bash
# Times the Windows build's batch under Wine: 1,000 files of 1-200 KB in one
# folder (70% of them files of the eight, the rest text, PNG and random
# bytes) against a one-process Windows floor program (open, read 80 bytes,
# close, compare, move without replacing) and one queltrix.exe per file. One
# Wine server stays up for all runs, so no run pays for starting it. The
# folder is restored before each timed run, outside the timing. Needs
# hyperfine, wine, mingw-w64 and python3; builds the Windows side first.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
count=${COUNT:-1000}
runs=${RUNS:-5}
for tool in hyperfine wine wineserver x86_64-w64-mingw32-gcc python3; do
  command -v "$tool" >/dev/null || { echo "missing: $tool"; exit 1; }
done
make -C "$top" windows >/dev/null
program="$top/build-windows/queltrix.exe"
work=$(mktemp -d)
export WINEPREFIX="$work/prefix" HOME="$work" WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY
trap 'wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
x86_64-w64-mingw32-gcc -O2 -o "$work/floor.exe" "$top/bench/floor_windows.c"
wineboot -i >/dev/null 2>&1
wineserver -w
wineserver -p </dev/null >/dev/null 2>&1
wineboot </dev/null >/dev/null 2>&1

python3 "$top/bench/make_batch_files.py" "$work/master" "$count"
(cd "$work/master" && ls) >"$work/list"
restore="rm -rf $work/tree && cp -al $work/master $work/tree"
per_file="for name in \$(cat ../list); do wine $program \$name; done > /dev/null || true"

cd "$work"
hyperfine --runs "$runs" --export-markdown "$work/table.md" \
  --prepare "$restore" \
  -n 'Windows floor' "cd tree && wine ../floor.exe < ../list" \
  -n 'Windows floor, no renames' "cd tree && wine ../floor.exe -n < ../list" \
  -n 'queltrix.exe (+L)' "cd tree && wine $program '(+L)' < ../list > /dev/null" \
  -n 'queltrix.exe (+L+N)' "cd tree && wine $program '(+L+N)' < ../list > /dev/null" \
  -n 'one queltrix.exe per file' "cd tree && $per_file"
cat "$work/table.md"
