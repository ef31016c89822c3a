#!/usr/bin/env bash
# Makes each request of a real run fail in turn (strace's fault injection) and
# checks the outcome: the error number of the program's table, the quiet
# refusal, or a run that goes on; and in every case the files: the picture's
# bytes under exactly one of its two names, and nothing else in the directory.
set -u
program=$(realpath "$1")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
cases=0
gif=$(printf 'GIF89a'; head -c 200 /dev/zero | tr '\0' 'g')

case_failed=0
fail() {
  echo "FAILED: $*"
  case_failed=1
}

banner=$'QUELTRIX version 1.0 Made by the QUELTRIX team 2026\r\n'
report=$'FOO.BAR changed to FOO.GIF                                                     \r\n \r\n'

# check NAME OUTCOME INJECTION...: runs the program on FOO.BAR (a GIF) with
# the given strace injections. OUTCOME: renamed, refused, nomatch, or a
# three-digit error number.
check() {
  local label=$1 outcome=$2
  shift 2
  cases=$((cases + 1))
  local dir="$scratch/case$cases"
  mkdir "$dir"
  printf '%s' "$gif" >"$dir/FOO.BAR"
  local injections=() traced=""
  for injection in "$@"; do
    injections+=(-e "inject=$injection")
    traced+=${traced:+,}${injection%%:*}  # a fault is injected only into a traced request
  done
  case_failed=0
  local out status
  out=$(cd "$dir" && strace -f -qq -o /dev/null -e "trace=$traced" "${injections[@]}" "$program" FOO.BAR; echo "=$?")
  status=${out##*=}
  out=${out%=*}
  local expected_out expected_status expected_name
  case $outcome in
    renamed) expected_out=$banner$report expected_status=0 expected_name=FOO.GIF ;;
    refused) expected_out=$banner expected_status=2 expected_name=FOO.BAR ;;
    renamed_quietly) expected_out=any expected_status=0 expected_name=FOO.GIF ;;
    *) expected_out="$banner"$'\r\n'"Run time error number: $outcome" expected_status=32 expected_name=FOO.BAR ;;
  esac
  [ "$status" = "$expected_status" ] || fail "$label: exit status $status, expected $expected_status"
  [ "$expected_out" = any ] || [ "$out" = "$expected_out" ] ||
    fail "$label: output $(printf '%q' "$out")"
  local left
  left=$(cd "$dir" && ls -A)
  [ "$left" = "$expected_name" ] || fail "$label: the directory holds '$(echo $left)', expected $expected_name"
  [ -f "$dir/$expected_name" ] && [ "$(cat "$dir/$expected_name")" = "$gif" ] ||
    fail "$label: the bytes of $expected_name changed"
  failures=$((failures + case_failed))
}

# The open of the file: its first openat, after the look at what the name reaches.
for e in ENOENT:013 ENOTDIR:009 EACCES:065 EPERM:065 ENAMETOOLONG:004 EROFS:030 ENXIO:033 \
  ENODEV:033 ENOMEDIUM:033 EIO:024 ENOMEM:024 ELOOP:024 EINTR:024 EOVERFLOW:024; do
  check "open ${e%:*}" "${e#*:}" "openat:error=${e%:*}:when=1"
done
# A device node is refused at the look, before any open: whatever its open
# would answer, it is never made.
for e in ENXIO ENODEV ENOMEDIUM; do
  cases=$((cases + 1))
  out=$(cd "$scratch" && strace -f -qq -o /dev/null -e trace=openat -e "inject=openat:error=$e:when=1" \
    "$program" /dev/null; echo "=$?")
  [ "$out" = "$banner"$'\r\n'"Run time error number: 065=32" ] ||
    { echo "FAILED: device node $e: $(printf '%q' "$out")"; failures=$((failures + 1)); }
done
# Too many open files: the limit is raised and the open repeated once.
check "open EMFILE once" renamed openat:error=EMFILE:when=1
check "open ENFILE once" renamed openat:error=ENFILE:when=1
check "open EMFILE twice" 014 openat:error=EMFILE:when=1+
check "open EMFILE, raising the limit fails" 014 openat:error=EMFILE:when=1+ prlimit64:error=EPERM
# The look before the open, the check after it that the file opened is the one
# looked at, then the look at the name before the rename.
for e in EIO ENOMEM EOVERFLOW; do
  check "look before the open $e" 024 "newfstatat:error=$e:when=1"
  check "type check $e" 024 "newfstatat:error=$e:when=2"
  check "identity look $e" refused "newfstatat:error=$e:when=3"
done
check "look before the open EACCES" 065 "newfstatat:error=EACCES:when=1"
check "look before the open ENOENT" 013 "newfstatat:error=ENOENT:when=1"
# The lock: a writer's lock refuses, a file system without locks reads on.
check "lock EAGAIN" 065 fcntl:error=EAGAIN:when=1
check "lock EACCES" 065 fcntl:error=EACCES:when=1
check "lock ENOLCK" renamed fcntl:error=ENOLCK:when=1
check "lock EINVAL, classic lock taken" renamed fcntl:error=EINVAL:when=1
check "lock EINVAL both kinds" renamed fcntl:error=EINVAL:when=1+
# The size comes from the check after the open: no seek is made, so a seek
# that would fail changes nothing. Then the read and the close.
for e in EIO EINVAL ESPIPE EOVERFLOW; do
  check "every seek $e" renamed "lseek:error=$e:when=1+"
done
for e in EIO EAGAIN ENOMEM EISDIR EFAULT; do
  check "read $e" 024 "read:error=$e:when=1"
done
check "read EINTR once" renamed read:error=EINTR:when=1
for e in EIO EINTR ENOSPC EDQUOT; do
  check "close $e" 023 "close:error=$e:when=1"
done
# The rename refuses quietly; a file system that cannot refuse a replacing
# rename gets a hard link, then the old name's removal.
for e in EEXIST EACCES EPERM EROFS EBUSY EXDEV ENOSPC EIO ENOMEM EINTR EMLINK ENOTDIR; do
  check "rename $e" refused "renameat2:error=$e:when=1"
done
for e in ENOSYS EINVAL; do
  check "rename $e: link and unlink" renamed "renameat2:error=$e"
  for l in EPERM EXDEV EEXIST EACCES EIO ENOSPC EMLINK EROFS; do
    check "rename $e, link $l" refused "renameat2:error=$e" "linkat:error=$l"
  done
  for u in EIO EACCES EPERM EBUSY EROFS; do
    check "rename $e, unlink $u" refused "renameat2:error=$e" "unlinkat:error=$u:when=1"
  done
done
# On the fallback, another file put under the old name between the link and
# the removal: held at the link by a delay, the name is swapped, and the run
# must leave the other file alone, take its new link back and refuse.
cases=$((cases + 1))
case_failed=0
dir="$scratch/case$cases"
mkdir "$dir" && printf '%s' "$gif" >"$dir/FOO.BAR" && printf 'other' >"$dir/OTHER"
(cd "$dir" && strace -f -qq -o /dev/null -e trace=renameat2,linkat -e inject=renameat2:error=ENOSYS \
  -e inject=linkat:delay_exit=300000 "$program" FOO.BAR >/dev/null) &
for _ in $(seq 3000); do [ -e "$dir/FOO.GIF" ] && break; sleep 0.001; done
[ -e "$dir/FOO.GIF" ] || fail "swap: the link never appeared"
mv "$dir/FOO.BAR" "$dir/SAVED" && mv "$dir/OTHER" "$dir/FOO.BAR"
wait $!
status=$?
[ "$status" = 2 ] || fail "swap: exit status $status, expected 2"
[ "$(cd "$dir" && ls -A | tr '\n' ' ')" = "FOO.BAR SAVED " ] ||
  fail "swap: the directory holds $(cd "$dir" && ls -A | tr '\n' ' ')"
[ "$(cat "$dir/FOO.BAR")" = other ] && [ "$(cat "$dir/SAVED")" = "$gif" ] ||
  fail "swap: a file's bytes changed"
failures=$((failures + case_failed))

# Standard output: a failed write changes nothing else.
for e in EPIPE EIO ENOSPC EAGAIN EBADF; do
  check "banner write $e" renamed_quietly "write:error=$e:when=1"
  check "report write $e" renamed_quietly "write:error=$e:when=3"
  check "every write $e" renamed_quietly "write:error=$e:when=1+"
done

# Under X a compound document's directory is one more read: where it fails
# the directory decides nothing, and the document keeps its name; a read a
# signal cut short is made again.
fixtures="$(dirname "$(realpath "$0")")/fixtures/extended"
check_directory_read() {  # label, exit status, the name left, injection[, the file]
  cases=$((cases + 1))
  local dir="$scratch/case$cases" status doc=${5:-$fixtures/doc.bin}
  mkdir "$dir" && cp "$doc" "$dir/REPORT.CHK"
  (cd "$dir" && strace -f -qq -o /dev/null -e trace=pread64 -e "inject=$4" "$program" '(+X)' REPORT.CHK \
    >/dev/null)
  status=$?
  case_failed=0
  [ "$status" = "$2" ] || fail "$1: exit status $status, expected $2"
  [ "$(cd "$dir" && ls -A)" = "$3" ] && cmp -s "$doc" "$dir/$3" || fail "$1: the document is not whole under $3"
  failures=$((failures + case_failed))
}
for e in EIO ENOMEM EFAULT; do
  check_directory_read "directory read $e" 1 REPORT.CHK "pread64:error=$e:when=1"
done
check_directory_read "directory read EINTR once" 0 REPORT.DOC pread64:error=EINTR:when=1
# The same for a disc image's volume descriptor and a ZIP's last block and
# central directory: a ZIP whose members cannot be listed stays ZIP.
for e in EIO ENOMEM; do
  check_directory_read "volume descriptor read $e" 1 REPORT.CHK "pread64:error=$e:when=1" "$fixtures/iso.bin"
  check_directory_read "last block read $e" 0 REPORT.ZIP "pread64:error=$e:when=1" "$fixtures/pptx.bin"
done
check_directory_read "volume descriptor read EINTR once" 0 REPORT.ISO pread64:error=EINTR:when=1 "$fixtures/iso.bin"

echo "$cases cases injected"
echo "$((cases - failures)) passed, $failures failed"
exit $((failures > 0))
