#!/usr/bin/env bash
# Times a batch of 10,000 files of 1-200 KB in one folder (70% of them files
# of the eight, the rest text, PNG and random bytes) against the floor of one
# process that only does what must be done, one queltrix per file (serial and
# with xargs -P at the core count) and `file -f` over the same list. The
# folder is restored before each timed run, outside the timing. Needs
# hyperfine, gcc, file and python3; builds the program first.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
count=${COUNT:-10000}
runs=${RUNS:-5}
for tool in hyperfine gcc file python3; do
  command -v "$tool" >/dev/null || { echo "missing: $tool"; exit 1; }
done
make -C "$top" all >/dev/null
program="$top/build/queltrix"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
gcc -O2 -o "$work/floor" "$top/bench/floor.c"

python3 "$top/bench/make_batch_files.py" "$work/master" "$count"
(cd "$work/master" && ls) >"$work/list"
restore="rm -rf $work/tree && cp -al $work/master $work/tree"

cd "$work"
hyperfine --runs "$runs" --export-markdown "$work/table.md" \
  --prepare "$restore" \
  -n floor "cd tree && ../floor < ../list" \
  -n 'floor, no renames' "cd tree && ../floor -n < ../list" \
  -n 'queltrix (+L)' "cd tree && $program '(+L)' < ../list > /dev/null" \
  -n 'queltrix (+L+N)' "cd tree && $program '(+L+N)' < ../list > /dev/null" \
  -n 'file -f' "cd tree && file --extension -f ../list > /dev/null" \
  -n 'one queltrix per file, xargs -P' "cd tree && xargs -P $(nproc) -n 1 $program < ../list > /dev/null || true" \
  -n 'one queltrix per file' "cd tree && xargs -n 1 $program < ../list > /dev/null || true"
cat "$work/table.md"

# The same files under long names, as a camera or a download leaves them:
# the whole-names batch against the 8.3 one, and the names given on the
# command line against the same names as a list.
mkdir "$work/long"
(cd "$work/master" && for name in *; do
  ln "$name" "$work/long/IMG_20240101_1${name:1:5}.dat"
done)
(cd "$work/long" && ls) >"$work/long_list"
restore_long="rm -rf $work/long_tree && cp -al $work/long $work/long_tree"
hyperfine --runs "$runs" --export-markdown "$work/long.md" \
  -n 'queltrix (+L), 8.3 names' --prepare "$restore" \
  "cd tree && $program '(+L)' < ../list > /dev/null" \
  -n 'queltrix (+L+F), long names' --prepare "$restore_long" \
  "cd long_tree && $program '(+L+F)' < ../long_list > /dev/null" \
  -n 'queltrix (+F) *.dat, long names' --prepare "$restore_long" \
  "cd long_tree && $program '(+F)' *.dat > /dev/null"
cat "$work/long.md"

# Memory: a dry run over a million names (most of them missing) against ten.
python3 -c "
import sys
with open('$work/million', 'w') as out:
    for i in range(1000000): out.write(f'NO{i:07}.DAT\n')
"
head -n 10 "$work/million" >"$work/ten"
for list in ten million; do
  /usr/bin/time -f "max RSS of (+L+N) over $list names: %M KB" "$program" '(+L+N)' <"$work/$list" >/dev/null || true
done
# And over names that would all be renamed: GIFs under a million names, made
# as hard links (60,000 to a file, within ext4's limit), so that the dry run
# remembers every one of them.
mkdir "$work/linked"
python3 -c "
import os
os.chdir('$work/linked')
for i in range(1000000):
    source = f'S{i // 60000:07}.DAT'
    if i % 60000 == 0:
        open(source, 'wb').write(b'GIF89a' + b'0' * 100)
    os.link(source, f'G{i:07}.DAT')
"
(cd "$work/linked" && ls | grep '^G') >"$work/renamed"
for count in 10 10000 1000000; do
  head -n "$count" "$work/renamed" >"$work/some"
  (cd "$work/linked" && /usr/bin/time -f "max RSS of (+L+N) over $count names all renamed: %M KB" \
    "$program" '(+L+N)' <"$work/some" >/dev/null) || true
done
