#!/usr/bin/env bash
# Times a batch over COUNT files (30,000 unless given) of 1-24 KB in one
# folder, as a recovered tree read for the first time (the page cache
# dropped before each run) and read again (warm), beside the floor program
# (bench/floor.c) with one thread and with one for each core. The commands
# of a round run one after the other, round after round, so that a machine
# that drifts moves them alike; each figure is the median of the rounds.
# Dropping the page cache takes root: without it the cold part is skipped,
# and said to be. Needs hyperfine, gcc and python3; builds the program first.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
count=${COUNT:-30000}
rounds=${ROUNDS:-5}
for tool in hyperfine gcc python3; do
  command -v "$tool" >/dev/null || { echo "missing: $tool"; exit 1; }
done
make -C "$top" all >/dev/null
program="$top/build/queltrix"
cores=$(nproc)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
gcc -O2 -pthread -o "$work/floor" "$top/bench/floor.c"
python3 "$top/bench/make_batch_files.py" "$work/master" "$count" 24
(cd "$work/master" && ls) >"$work/list"
echo "$count files, $(du -sh "$work/master" | cut -f1), $cores cores"

drop="sync; echo 3 > /proc/sys/vm/drop_caches"
if ! sh -c "$drop" 2>/dev/null; then
  echo "the page cache cannot be dropped here (not root): the cold part is skipped"
  drop=""
fi
restore="rm -rf $work/tree && cp -al $work/master $work/tree"

# time_round NAME PREPARE COMMAND: one timed run, its seconds appended to NAME.
time_round() {
  hyperfine --runs 1 --style none ${2:+--prepare "$2"} --export-json "$work/one.json" "$3" >/dev/null
  python3 -c "import json; print(json.load(open('$work/one.json'))['results'][0]['mean'])" >>"$work/$1"
}

dry_commands=(
  "floor, 1 thread|cd $work/master && $work/floor -n < $work/list"
  "floor, $cores threads|cd $work/master && $work/floor -n -t $cores < $work/list"
  "queltrix (+L+N+X)|cd $work/master && $program '(+L+N+X)' < $work/list > /dev/null"
  "queltrix (+L+N)|cd $work/master && $program '(+L+N)' < $work/list > /dev/null"
)
renaming_commands=(
  "floor that renames, 1 thread|cd $work/tree && $work/floor < $work/list"
  "floor that renames, $cores threads|cd $work/tree && $work/floor -t $cores < $work/list"
  "queltrix (+L+X)|cd $work/tree && $program '(+L+X)' < $work/list > /dev/null"
)
for round in $(seq 1 "$rounds"); do
  for entry in "${dry_commands[@]}"; do
    [ -n "$drop" ] && time_round "cold: ${entry%%|*}" "$drop" "${entry#*|}"
    time_round "warm: ${entry%%|*}" "" "${entry#*|}"
  done
  for entry in "${renaming_commands[@]}"; do
    [ -n "$drop" ] && time_round "cold: ${entry%%|*}" "$restore; $drop" "${entry#*|}"
    time_round "warm: ${entry%%|*}" "$restore" "${entry#*|}"
  done
done

# The medians, each beside the floor with a thread for each core.
python3 - "$work" "$cores" <<'PY'
import os, statistics, sys
work, cores = sys.argv[1], sys.argv[2]
def median(name):
    path = os.path.join(work, name)
    return statistics.median(float(line) for line in open(path)) if os.path.exists(path) else None
print("| cache | command | median | vs the floor with %s threads |" % cores)
print("|---|---|---|---|")
for cache in ("cold", "warm"):
    for name, floor in (("floor, 1 thread", "floor"), ("floor, %s threads" % cores, "floor"),
                        ("queltrix (+L+N+X)", "floor"), ("queltrix (+L+N)", "floor"),
                        ("floor that renames, 1 thread", "floor that renames"),
                        ("floor that renames, %s threads" % cores, "floor that renames"),
                        ("queltrix (+L+X)", "floor that renames")):
        got = median("%s: %s" % (cache, name))
        base = median("%s: %s, %s threads" % (cache, floor, cores))
        if got is not None:
            print("| %s | %s | %.3f s | %.2fx |" % (cache, name, got, got / base))
PY
