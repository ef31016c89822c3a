#!/usr/bin/env bash
# Runs the commands README.md and the manual page lead with, as they are
# written there: on a tree of recovered files with dotted folders, and on a
# downloads folder and a phone's photo export under a home of its own. Checks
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
downloads_preview="find ~/Downloads -type f | queltrix '(+L+F+N+X)' > preview.log"
downloads_batch="find ~/Downloads -type f | queltrix '(+L+F+X)' > downloads.log"
downloads_undo="queltrix '(+U+F)' downloads.log > undo.log"
phone_preview="queltrix '(+F+N+X)' ~/Pictures/export/* > preview.log"
phone_batch="queltrix '(+F+X)' ~/Pictures/export/* > phone.log"
phone_undo="queltrix '(+U+F)' phone.log > undo.log"
per_file="find recovered -type f -execdir sh -c 'queltrix \"\$1\"; echo \"\$PWD/\$1: exit status \$?\"' sh {} \\;"

# The manual's text as a reader sees it: roff's escapes for -, ' and \ undone.
manual=$(sed -e 's/\\-/-/g' -e "s/\\\\(aq/'/g" -e 's/\\e/\\/g' "$top/queltrix.1")
for command in "$preview" "$batch" "$nul_batch" "$undo" "$per_file" \
  "$downloads_preview" "$downloads_batch" "$downloads_undo" "$phone_preview" "$phone_batch" "$phone_undo"; do
  grep -qF -- "$command" "$top/README.md" || fail "README.md does not hold: $command"
  grep -qF -- "$command" <<<"$manual" || fail "the manual does not hold: $command"
done

# The same commands for Windows, which run only there: README and the quick
# start in the Windows ZIP must give them alike.
windows_commands=(
  'dir /b /s /a-d D:\RECOVER | queltrix (+L+N+X) > preview.log'
  'dir /b /s /a-d D:\RECOVER | queltrix (+L+X) > batch.log'
  'queltrix (+U) batch.log > undo.log'
  'dir /b /s /a-d "%USERPROFILE%\Downloads" | queltrix (+L+F+N+X) > preview.log'
  'dir /b /s /a-d "%USERPROFILE%\Downloads" | queltrix (+L+F+X) > downloads.log'
  'queltrix (+U+F) downloads.log > undo.log'
  "(Get-ChildItem D:\RECOVER -Recurse -File -Force).FullName | queltrix '(+L+N+X)' > preview.log"
  "(Get-ChildItem D:\RECOVER -Recurse -File -Force).FullName | queltrix '(+L+X)' > batch.log"
  "queltrix '(+U)' batch.log > undo.log"
  "(Get-ChildItem ~\Downloads -Recurse -File).FullName | queltrix '(+L+F+N+X)' > preview.log"
  "(Get-ChildItem ~\Downloads -Recurse -File).FullName | queltrix '(+L+F+X)' > downloads.log"
  "queltrix '(+U+F)' downloads.log > undo.log"
)
for command in "${windows_commands[@]}"; do
  for document in README.md packaging/QUICKSTART.txt; do
    grep -qF -- "    $command" "$top/$document" || fail "$document does not hold: $command"
  done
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

# A home with the folders people have: a misnamed PNG, names that are right
# (a ZIP format's .docx, text), a download still being written, a name with a
# blank and a letter outside ASCII; a photo export with a JPEG under .dat,
# one under .HEIC and one named right.
export HOME="$scratch/home"
make_home() {
  rm -rf "$HOME" && mkdir -p "$HOME/Downloads" "$HOME/Pictures/export"
  cd "$scratch/work" || exit 1
  rm -f ./*.log
  { printf '\x89PNG\r\n\x1a\n'; head -c 200 /dev/zero; } >"$HOME/Downloads/photo.dat"
  for line in 1 2 3 4 5 6 7 8 9 10; do echo "line $line of the notes"; done >"$HOME/Downloads/notes.txt"
  { printf 'PK\x03\x04'; head -c 200 /dev/zero; } >"$HOME/Downloads/report.docx"
  { printf 'GIF89a'; head -c 200 /dev/zero; } >"$HOME/Downloads/Unconfirmed 4711.crdownload"
  { printf 'GIF89a'; head -c 200 /dev/zero; } >"$HOME/Downloads/Été 2024.bin"
  { printf '\xff\xd8\xff\xe0\x00\x10JFIF\x00'; head -c 200 /dev/zero; } >"$HOME/Pictures/export/IMG_20230101_123456.dat"
  cp "$HOME/Pictures/export/IMG_20230101_123456.dat" "$HOME/Pictures/export/IMG_2443.HEIC"
  cp "$HOME/Pictures/export/IMG_20230101_123456.dat" "$HOME/Pictures/export/IMG_0002.jpeg"
}
# The home's files, each with its content's hash: a rename keeps the bytes.
home() { (cd "$HOME" && find . -type f -exec sha256sum {} + | LC_ALL=C sort -k 2 | tr '\n' ' '); }
names() { (cd "$HOME/$1" && find . -type f | LC_ALL=C sort | tr '\n' ' '); }

make_home
home_start=$(home)
sh -c "$downloads_preview" || fail "the downloads preview ended with $?"
[ "$(home)" = "$home_start" ] || fail "the downloads preview changed the home: $(home)"
grep -q "Downloads/photo.dat would change to $HOME/Downloads/photo.png" preview.log ||
  fail "the downloads preview does not say what it would do: $(tr -d '\r' <preview.log)"
sh -c "$downloads_batch" || fail "the downloads batch ended with $?"
[ "$(names Downloads)" = "./Unconfirmed 4711.crdownload ./notes.txt ./photo.png ./report.docx ./Été 2024.gif " ] ||
  fail "the downloads batch left $(names Downloads)"
grep -q "^$HOME/Downloads/photo.dat changed to $HOME/Downloads/photo.png" downloads.log ||
  fail "downloads.log does not name the file: $(tr -d '\r' <downloads.log)"
grep -q "report.docx not changed: .docx is a ZIP format" downloads.log ||
  fail "downloads.log does not say why a right name stays: $(tr -d '\r' <downloads.log)"
sh -c "$downloads_undo" || fail "the downloads undo ended with $?"
[ "$(home)" = "$home_start" ] || fail "the downloads undo left $(home)"

sh -c "$phone_preview" || fail "the phone preview ended with $?"
[ "$(home)" = "$home_start" ] || fail "the phone preview changed the home: $(home)"
grep -q "export/IMG_2443.HEIC would change to $HOME/Pictures/export/IMG_2443.JPG" preview.log ||
  fail "the phone preview does not say what it would do: $(tr -d '\r' <preview.log)"
sh -c "$phone_batch" || fail "the phone run ended with $?"
[ "$(names Pictures/export)" = "./IMG_0002.jpeg ./IMG_20230101_123456.jpg ./IMG_2443.JPG " ] ||
  fail "the phone run left $(names Pictures/export)"
grep -q "^$HOME/Pictures/export/IMG_20230101_123456.dat changed to $HOME/Pictures/export/IMG_20230101_123456.jpg" phone.log ||
  fail "phone.log does not name the file: $(tr -d '\r' <phone.log)"
sh -c "$phone_undo" || fail "the phone undo ended with $?"
[ "$(home)" = "$home_start" ] || fail "the phone undo left $(home)"

echo "$((failures == 0 ? 1 : 0)) passed, $failures failed"
exit $((failures > 0))
