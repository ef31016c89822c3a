#!/usr/bin/env bash
# Traces batches of real runs: the requests grow linearly, a fixed number per
# name and one directory open per change of directory, and none of them could
# write, create or truncate a file.
source "$(dirname "$0")/traced_runs.sh" "$1"

# make_tree COUNT: COUNT GIF files spread over four directories, listed
# directory by directory.
make_tree() {
  rm -rf tree && mkdir -p tree/A.000 tree/B.000 tree/C.000 tree/D.000
  : >tree/list
  for d in A.000 B.000 C.000 D.000; do
    for i in $(seq 1 "$1"); do
      printf 'GIF89a%0100d' "$i" >"tree/$d/F$i.DAT"
      echo "$d/F$i.DAT" >>tree/list
    done
  done
}

# requests COUNT: traces a batch over 4 x COUNT names; `counted` is then the
# number of its requests, less the start-up before the banner and the writes
# of the log. The threads that read ahead make the same requests for each
# file; a request another thread cut into is traced in two lines, of which
# the second ("<... resumed>") is not counted. The pool's own requests are
# counted apart in `pool`: the memory each thread maps for its stack and its
# heap, and the count of processors the C library reads (an open, a read
# and a close) as it gives threads heaps of their own.
# Run in this shell, so that a failure is counted.
requests() {
  make_tree "$1"
  (cd tree && trace_run '(+L)' <list) >requests.txt
  check_no_writes "a batch of $((4 * $1)) names"
  local all mapped processors
  all=$(grep -vcE '^<\.\.\. ' requests.txt)
  mapped=$(grep -cE '^(mmap|munmap|mprotect|madvise)\(' requests.txt)
  processors=$(grep -cE '^openat\(AT_FDCWD, "/sys/devices/system/cpu/' requests.txt)
  pool=$((mapped + 3 * processors))
  counted=$((all - pool))
}

requests 5
small=$counted
requests 50
large=$counted
# At most a stack, a heap, their guard pages and a look at the processors
# for each of at most 16 threads.
[ "$pool" -le 112 ] || fail "$pool requests for the threads that read ahead"
opens=$(grep -c 'O_PATH|O_DIRECTORY' requests.txt)
[ "$opens" = 4 ] || fail "$opens directory opens for 4 directories"
# Per name: look, open, check, lock, two seeks, read, close, identity look,
# rename; reads of the list come in blocks.
per_name=$(((large - small) / 180))
[ $(((large - small) % 180)) -le 2 ] || fail "requests grow unevenly: $small for 20 names, $large for 200"
[ "$per_name" -le 10 ] || fail "$per_name requests per name"
echo "requests: $small for 20 names, $large for 200: $per_name per name, $opens directory opens, $pool of the threads"
[ -f tree/A.000/F1.GIF ] || fail "the batch renamed nothing"

finish
