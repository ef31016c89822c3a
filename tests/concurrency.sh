#!/usr/bin/env bash
# Runs of the real program at the same time as each other, as a writer, and
# killed at random moments: no file is ever lost, emptied or under two names,
# and every run ends in one of the outcomes that can follow.
# Usage: concurrency.sh "COMMAND" [ROUNDS]   (COMMAND may carry a launcher)
set -u
read -r -a program <<<"$1"
program[-1]=$(realpath "${program[-1]}")
rounds=${2:-200}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
runs=0
gif=$(printf 'GIF89a'; head -c 200 /dev/zero | tr '\0' 'g')
declare -A seen

fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

# One run in the current directory; prints "status digits" (digits of a run
# error, else -).
one_run() {
  local out status
  out=$(timeout 60 "${program[@]}" "$1" </dev/null 2>/dev/null)
  status=$?
  if [ "$status" = 32 ]; then echo "32 ${out: -3}"; else echo "$status -"; fi
}

inventory() {  # every file and its content, one a line
  for f in $(ls -A); do printf '%s=%s\n' "$f" "$(cat "$f")"; done
}

echo "== two runs on the same file at once, $rounds rounds"
for round in $(seq "$rounds"); do
  dir="$scratch/same$round"
  mkdir "$dir" && cd "$dir" || exit 1
  printf '%s' "$gif" >FOO.BAR
  one_run FOO.BAR >a & one_run FOO.BAR >b &
  wait
  runs=$((runs + 2))
  outcomes="$(cat a) / $(cat b)"
  rm -f a b
  seen["same: $outcomes"]=$((${seen["same: $outcomes"]:-0} + 1))
  case "$outcomes" in
    "0 - / 2 -" | "2 - / 0 -" | "0 - / 32 013" | "32 013 / 0 -") ;;
    *) fail "same file, round $round: $outcomes" ;;
  esac
  [ "$(inventory)" = "FOO.GIF=$gif" ] || fail "same file, round $round: $(inventory | cut -c1-40)"
done

echo "== three files whose new names collide, $rounds rounds"
for round in $(seq "$rounds"); do
  dir="$scratch/collide$round"
  mkdir "$dir" && cd "$dir" || exit 1
  for name in FOO.BAR FOO.DAT FOO.XYZ; do printf '%s%s' "$gif" "$name" >"$name"; done
  one_run FOO.BAR >a & one_run FOO.DAT >b & one_run FOO.XYZ >c &
  wait
  runs=$((runs + 3))
  outcomes=$(sort a b c | tr '\n' ' ')
  rm -f a b c
  [ "$outcomes" = "0 - 2 - 2 - " ] || fail "collision, round $round: $outcomes"
  left=$(ls -A | tr '\n' ' ')
  [ "$(ls -A | wc -l)" = 3 ] && [ -f FOO.GIF ] || fail "collision, round $round: left $left"
  renamed=$(tail -c 7 FOO.GIF)
  for name in FOO.BAR FOO.DAT FOO.XYZ; do
    if [ "$name" = "$renamed" ]; then
      [ ! -e "$name" ] || fail "collision, round $round: $name under two names"
    else
      [ "$(cat "$name")" = "$gif$name" ] || fail "collision, round $round: $name changed"
    fi
  done
done

echo "== a writer appending while the file is examined, $((rounds / 4)) rounds"
for round in $(seq "$((rounds / 4))"); do
  dir="$scratch/writer$round"
  mkdir "$dir" && cd "$dir" || exit 1
  printf '%s' "$gif" >FOO.BAR
  # The writer appends through its open descriptor, which follows a rename.
  (exec 3>>FOO.BAR; while :; do printf 'w' >&3; done) &
  writer=$!
  outcome=$(one_run FOO.BAR)
  runs=$((runs + 1))
  kill "$writer"
  wait "$writer" 2>/dev/null
  seen["writer: $outcome"]=$((${seen["writer: $outcome"]:-0} + 1))
  case "$outcome" in
    "0 -" | "32 024" | "32 065") ;;
    *) fail "writer, round $round: $outcome" ;;
  esac
  files=$(ls -A)
  [ "$(echo "$files" | wc -l)" = 1 ] && [[ "$(cat "$files")" == "$gif"* ]] ||
    fail "writer, round $round: left $files"
done

if [ "${#program[@]}" = 1 ]; then
  echo "== killed at random moments, $rounds rounds"
  for round in $(seq "$rounds"); do
    dir="$scratch/kill$round"
    mkdir "$dir" && cd "$dir" || exit 1
    printf '%s' "$gif" >FOO.BAR
    # A run takes a few hundred microseconds: kill it anywhere from its
    # start to its end.
    (timeout -s KILL "0.00$(printf '%04d' $((RANDOM % 1500 + 1)))" "${program[@]}" FOO.BAR >/dev/null
      true) 2>/dev/null
    runs=$((runs + 1))
    state=$(inventory | cut -d= -f1 | tr '\n' ' ')
    seen["killed: $state"]=$((${seen["killed: $state"]:-0} + 1))
    case "$(inventory)" in
      "FOO.BAR=$gif" | "FOO.GIF=$gif") ;;
      *) fail "killed, round $round: $state" ;;
    esac
  done
fi

if [ "${#program[@]}" = 1 ] && command -v strace >/dev/null; then
  echo "== killed at random moments on the link-and-unlink fallback, $((rounds / 2)) rounds"
  for round in $(seq "$((rounds / 2))"); do
    dir="$scratch/fallback$round"
    mkdir "$dir" && cd "$dir" || exit 1
    printf '%s' "$gif" >FOO.BAR
    # A file system that cannot refuse a replacing rename, made so by strace.
    strace -f -qq -o /dev/null -e trace=renameat2 -e inject=renameat2:error=ENOSYS \
      "${program[@]}" FOO.BAR >/dev/null &
    tracer=$!
    sleep "0.00$((RANDOM % 10))$((RANDOM % 10))"
    # The run is strace's child; builtins only, so the kill comes at once.
    child=""
    read -r child _ <"/proc/$tracer/task/$tracer/children" 2>/dev/null
    [ -n "$child" ] && kill -KILL "$child" 2>/dev/null
    wait "$tracer" 2>/dev/null
    runs=$((runs + 1))
    state=$(inventory | cut -d= -f1 | tr '\n' ' ')
    seen["killed on the fallback: $state"]=$((${seen["killed on the fallback: $state"]:-0} + 1))
    case "$(inventory)" in
      "FOO.BAR=$gif" | "FOO.GIF=$gif") ;;
      "FOO.BAR=$gif"$'\n'"FOO.GIF=$gif")  # both names, one file: said so in the manual
        [ "$(stat -c %i FOO.BAR)" = "$(stat -c %i FOO.GIF)" ] || fail "fallback, round $round: two files" ;;
      *) fail "killed on the fallback, round $round: $state" ;;
    esac
  done
fi

echo "outcomes:"
for key in "${!seen[@]}"; do printf '  %5d  %s\n' "${seen[$key]}" "$key"; done | sort -k2
echo "$runs runs raced, 0 files lost unless reported above"
echo "$((failures == 0 ? 1 : 0)) passed, $((failures > 0 ? 1 : 0)) failed"
exit $((failures > 0))
