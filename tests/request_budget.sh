#!/usr/bin/env bash
# Traces real runs and checks every request made on the examined file: a look
# at what the name reaches (nothing but a regular file is ever opened), one
# open, the check that it opened what was looked at (which also gives the
# size), the lock, one read of at most 4096 bytes (under X only, one more
# read where the first block makes it likely: a compound document's directory
# sector, a disc image's first volume descriptor, or a ZIP's last block and,
# where its central directory is short and lies before that block, the
# directory), one close, one look
# at which file the current name reaches now, one rename that refuses to
# replace;
# and nothing anywhere that could write, create, truncate or remove a file.
source "$(dirname "$0")/traced_runs.sh" "$1"

check_sequence() {  # the command's words, then one extended regex per expected request
  local name=$1
  shift
  local got
  # shellcheck disable=SC2086 # the words are split on purpose
  mapfile -t got < <(set -f && trace_run $name)
  if [ ${#got[@]} -ne $# ]; then
    fail "$name: ${#got[@]} requests, expected $#"
    printf '  %s\n' "${got[@]}"
    return
  fi
  # The examined file's descriptor is whatever its open returned.
  local fd="" line
  for line in "${got[@]}"; do
    [[ $line =~ ^openat\(.*\)\ =\ ([0-9]+)$ ]] && fd=${BASH_REMATCH[1]} && break
  done
  local i=0
  for pattern in "$@"; do
    pattern=${pattern//<fd>/$fd}
    [[ ${got[$i]} =~ $pattern ]] || fail "$name: request $((i + 1)) is '${got[$i]}', expected /$pattern/"
    i=$((i + 1))
  done
}

head -c 10000 /dev/zero | sed 's/^/GIF89a/' >FOO.BAR
check_sequence FOO.BAR \
  '^newfstatat\(AT_FDCWD, "FOO.BAR", \{st_mode=S_IFREG.*\}, 0\) = 0$' \
  '^openat\(AT_FDCWD, "FOO.BAR", O_RDONLY\|O_NOCTTY\|O_NONBLOCK\|O_CLOEXEC\) = [0-9]+$' \
  '^(newfstatat\(<fd>, ""|fstat\(<fd>,).* = 0$' \
  '^fcntl\(<fd>, F_OFD_SETLK, \{l_type=F_RDLCK, l_whence=SEEK_SET, l_start=0, l_len=0\}\) = 0$' \
  '^read\(<fd>, .*, 4096\) += 4096$' \
  '^close\(<fd>\) += 0$' \
  '^newfstatat\(AT_FDCWD, "FOO.BAR", .*\) = 0$' \
  '^renameat2\(AT_FDCWD, "FOO.BAR", AT_FDCWD, "FOO.GIF", RENAME_NOREPLACE\) = 0$'
check_no_writes FOO.BAR
[ -f FOO.GIF ] || fail "FOO.BAR was not renamed"

printf 'plain text, no signature at all, but longer than one record of eighty bytes....\n' >NOTES.TXT
check_sequence NOTES.TXT '^newfstatat' '^openat' '^(newfstatat|fstat)' '^fcntl' "^read\(<fd>, .*, 4096\) += $(stat -c %s NOTES.TXT)$" '^close'
check_no_writes NOTES.TXT

check_sequence X.Y.Z
check_no_writes X.Y.Z

# Under X the first block is what the one read delivered; a compound
# document's directory sector is the one read more, at its offset. A file
# whose extension is already right asks for no rename; one to be renamed is
# first told from the file standard output writes to, looked at once.
check_sequence "(+X) NOTES.TXT" '^newfstatat' '^openat' '^(newfstatat|fstat)' '^fcntl' '^read\(<fd>, .*, 4096\)' \
  '^close'
cp "$(dirname "$0")/fixtures/extended/doc.bin" REPORT.CHK
check_sequence "(+X) REPORT.CHK" \
  '^newfstatat\(AT_FDCWD, "REPORT.CHK"' '^openat' '^(newfstatat|fstat)' '^fcntl' \
  '^read\(<fd>, .*, 4096\) += 4096$' \
  '^pread64\(<fd>, .*, 512, 8192\) += 512$' \
  '^close\(<fd>\) += 0$' \
  '^(newfstatat|fstat)\(1, ' \
  '^newfstatat\(AT_FDCWD, "REPORT.CHK", .*\) = 0$' \
  '^renameat2\(AT_FDCWD, "REPORT.CHK", AT_FDCWD, "REPORT.DOC", RENAME_NOREPLACE\) = 0$'
check_no_writes REPORT.CHK
# A disc image: its volume descriptor at 32768. A ZIP: its last block, where
# the central directory lies; a directory before that block is read on its
# own.
cp "$(dirname "$0")/fixtures/extended/iso.bin" DISC.CHK
check_sequence "(+X) DISC.CHK" '^newfstatat' '^openat' '^(newfstatat|fstat)' '^fcntl' \
  '^read\(<fd>, .*, 4096\) += 4096$' \
  '^pread64\(<fd>, .*, 2048, 32768\) += 2048$' \
  '^close\(<fd>\) += 0$' '^(newfstatat|fstat)\(1, ' '^newfstatat' \
  '^renameat2\(AT_FDCWD, "DISC.CHK", AT_FDCWD, "DISC.ISO", RENAME_NOREPLACE\) = 0$'
cp "$(dirname "$0")/fixtures/extended/whl.bin" WHEEL.CHK
head -c 5000 /dev/urandom >>WHEEL.CHK  # bytes after the end record: no directory, the first block's names decide
check_sequence "(+X) WHEEL.CHK" '^newfstatat' '^openat' '^(newfstatat|fstat)' '^fcntl' \
  '^read\(<fd>, .*, 4096\)' "^pread64\(<fd>, .*, 4096, $(($(stat -c %s WHEEL.CHK) - 4096))\) += 4096$" \
  '^close' '^(newfstatat|fstat)\(1, ' '^newfstatat' '^renameat2\(AT_FDCWD, "WHEEL.CHK", AT_FDCWD, "WHEEL.WHL"'
cp "$(dirname "$0")/fixtures/extended/docx.bin" LETTER.CHK
check_sequence "(+X) LETTER.CHK" '^newfstatat' '^openat' '^(newfstatat|fstat)' '^fcntl' \
  '^read\(<fd>, .*, 4096\)' "^pread64\(<fd>, .*, 4096, $(($(stat -c %s LETTER.CHK) - 4096))\) += 4096$" \
  '^close' '^(newfstatat|fstat)\(1, ' '^newfstatat' '^renameat2\(AT_FDCWD, "LETTER.CHK", AT_FDCWD, "LETTER.ZIP"'
mkdir -p members && for i in $(seq 1 120); do printf '%s' "$i" >"members/member_with_a_long_name_$i.txt"; done
# Python's zipfile writes it: README's packages hold python3, not zip.
python3 -c 'import pathlib, sys, zipfile
with zipfile.ZipFile("MANY.CHK", "w") as archive:
    for member in sorted(pathlib.Path("members").iterdir()):
        archive.write(member, member.name)'
directory_size=$(od -An -tu4 -j $(($(stat -c %s MANY.CHK) - 10)) -N4 MANY.CHK | tr -d ' ')
directory_offset=$(od -An -tu4 -j $(($(stat -c %s MANY.CHK) - 6)) -N4 MANY.CHK | tr -d ' ')
check_sequence "(+X) MANY.CHK" '^newfstatat' '^openat' '^(newfstatat|fstat)' '^fcntl' \
  '^read\(<fd>, .*, 4096\)' "^pread64\(<fd>, .*, 4096, $(($(stat -c %s MANY.CHK) - 4096))\) += 4096$" \
  "^pread64\(<fd>, .*, $directory_size, $directory_offset\) += $directory_size$" \
  '^close' '^(newfstatat|fstat)\(1, ' '^newfstatat' '^renameat2\(AT_FDCWD, "MANY.CHK", AT_FDCWD, "MANY.ZIP"'
check_no_writes MANY.CHK
cp "$(dirname "$0")/fixtures/extended/doc.bin" PLAIN.CHK
check_sequence PLAIN.CHK '^newfstatat' '^openat' '^(newfstatat|fstat)' '^fcntl' '^read\(<fd>, .*, 4096\)' '^close'
cp "$(dirname "$0")/fixtures/extended/iso.bin" PLAINISO.DAT
check_sequence PLAINISO.DAT '^newfstatat' '^openat' '^(newfstatat|fstat)' '^fcntl' '^read\(<fd>, .*, 4096\)' '^close'
cp "$(dirname "$0")/fixtures/extended/docx.bin" PLAIN.DAT
check_sequence PLAIN.DAT '^newfstatat' '^openat' '^(newfstatat|fstat)' '^fcntl' '^read\(<fd>, .*, 4096\)' '^close' \
  '^newfstatat' '^renameat2'

finish
