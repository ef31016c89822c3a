#!/usr/bin/env bash
# Runs the commands README.md and the manual page lead with, as they are
# written there, on a tree of recovered files with dotted folders, and checks
# what each leaves behind. Each command must appear verbatim in both
# documents, so that what is run here is what a reader copies.
set -u
program=$(realpath "$1")
top=$(cd "$(dirname "$0")/.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/bin"
ln -s "$program" "$scratch/bin/queltrix"
export PATH="$scratch/bin:$PATH"
failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

preview="find recovered -type f | queltrix '(+L+N+X)' > preview.log"
batch="find recovered -type f | queltrix '(+L+X)' > batch.log"
nul_batch="find recovered -type f -print0 | queltrix '(+L+X)' > batch.log"
undo="queltrix '(+U)' batch.log > undo.log"
per_file="find recovered -type f -execdir sh -c 'queltrix \"\$1\"; echo \"\$PWD/\$1: exit status \$?\"' sh {} \\;"

# The manual's text as a reader sees it: roff's escapes for -, ' and \ undone.
manual=$(sed -e 's/\\-/-/g' -e "s/\\\\(aq/'/g" -e 's/\\e/\\/g' "$top/queltrix.1")
for command in "$preview" "$batch" "$nul_batch" "$undo" "$per_file"; do
  grep -qF -- "$command" "$top/README.md" || fail "README.md does not hold: $command"
  grep -qF -- "$command" <<<"$manual" || fail "the manual does not hold: $command"
done

make_tree() {
  rm -rf "$scratch/work" && mkdir -p "$scratch/work/recovered/FOUND.000" "$scratch/work/recovered/FOUND.001"
  cd "$scratch/work" || exit 1
  { printf 'GIF89a'; head -c 200 /dev/zero; } >recovered/FOUND.000/FILE0001.CHK
  head -c 300 /dev/zero | tr '\0' 't' >recovered/FOUND.000/FILE0002.CHK
  { printf '\x89PNG\r\n\x1a\n'; head -c 200 /dev/zero; } >recovered/FOUND.000/FILE0003.CHK
  { printf 'PK\x03\x04'; head -c 200 /dev/zero; } >recovered/FOUND.001/FILE0004.CHK
}
tree() { (cd "$scratch/work" && find recovered -type f | sort | tr '\n' ' '); }
start="recovered/FOUND.000/FILE0001.CHK recovered/FOUND.000/FILE0002.CHK recovered/FOUND.000/FILE0003.CHK recovered/FOUND.001/FILE0004.CHK "
renamed="recovered/FOUND.000/FILE0001.GIF recovered/FOUND.000/FILE0002.CHK recovered/FOUND.000/FILE0003.PNG recovered/FOUND.001/FILE0004.ZIP "

make_tree
sh -c "$preview" || fail "the preview ended with $?"
[ "$(tree)" = "$start" ] || fail "the preview changed the tree: $(tree)"
grep -q 'FOUND.000/FILE0003.CHK would change to recovered/FOUND.000/FILE0003.PNG' preview.log ||
  fail "the preview does not say what it would do: $(tr -d '\r' <preview.log)"

for listing in "$batch" "$nul_batch"; do
  make_tree
  sh -c "$listing" || fail "$listing ended with $?"
  [ "$(tree)" = "$renamed" ] || fail "$listing left $(tree)"
  grep -q '^recovered/FOUND.001/FILE0004.CHK changed to recovered/FOUND.001/FILE0004.ZIP' batch.log ||
    fail "batch.log does not name the file: $(tr -d '\r' <batch.log)"
  sh -c "$undo" || fail "the undo ended with $?"
  [ "$(tree)" = "$start" ] || fail "the undo left $(tree)"
  cp undo.log batch.log
  sh -c "$undo" || fail "the undo of the undo ended with $?"
  [ "$(tree)" = "$renamed" ] || fail "the undo of the undo left $(tree)"
done

make_tree
out=$(sh -c "$per_file" | tr -d '\r')
[ "$(tree)" = "recovered/FOUND.000/FILE0001.GIF recovered/FOUND.000/FILE0002.CHK recovered/FOUND.000/FILE0003.CHK recovered/FOUND.001/FILE0004.ZIP " ] ||
  fail "the per-file loop left $(tree)"
grep -q "/recovered/FOUND.000/./FILE0001.CHK: exit status 0" <<<"$out" ||
  fail "the per-file loop does not name the file: $out"
grep -q "/recovered/FOUND.000/./FILE0002.CHK: exit status 1" <<<"$out" ||
  fail "the per-file loop does not give each status: $out"

echo "$((failures == 0 ? 1 : 0)) passed, $failures failed"
exit $((failures > 0))
