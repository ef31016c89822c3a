#!/usr/bin/env bash
# Traces batches of real runs: the requests grow linearly, a fixed number per
# name and one directory open per change of directory, and none of them could
# write, create or truncate a file.
set -u
program=$(realpath "$1")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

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

# requests COUNT: the traced requests of a batch over 4 x COUNT names, less
# the start-up before the banner and the writes of the log.
requests() {
  make_tree "$1"
  (cd tree && strace -f -qq -e trace=%file,%desc,rename,renameat2,link,unlink -o ../trace.txt \
    "$program" '(+L)' <list >/dev/null)
  sed -E 's/^[0-9]+ +//' trace.txt | awk 'seen && !/^write\(1,/ {print} /^write\(1, "QUELTRIX/ {seen=1}' >requests.txt
  if grep -E 'O_WRONLY|O_RDWR|O_CREAT|O_TRUNC|truncate|unlink|(^|[^a-z])link\(|symlink|mkdir|pwrite' requests.txt; then
    fail "a request that could change a file"
  fi
  grep -c . requests.txt
}

small=$(requests 5)
large=$(requests 50)
opens=$(grep -c 'O_PATH|O_DIRECTORY' requests.txt)
[ "$opens" = 4 ] || fail "$opens directory opens for 4 directories"
# Per name: look, open, check, lock, two seeks, read, close, identity look,
# rename; reads of the list come in blocks.
per_name=$(((large - small) / 180))
[ $(((large - small) % 180)) -le 2 ] || fail "requests grow unevenly: $small for 20 names, $large for 200"
[ "$per_name" -le 10 ] || fail "$per_name requests per name"
echo "requests: $small for 20 names, $large for 200: $per_name per name, $opens directory opens"
[ -f tree/A.000/F1.GIF ] || fail "the batch renamed nothing"

echo "$((failures == 0 ? 1 : 0)) passed, $((failures > 0 ? 1 : 0)) failed"
exit $((failures > 0))
