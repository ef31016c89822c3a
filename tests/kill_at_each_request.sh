#!/usr/bin/env bash
# Kills the real program at each of its requests in turn (strace delivers
# SIGKILL on entering the request, so that request and every later one never
# happen) and checks what is left: the picture's bytes under exactly one of
# its two names, or on the link-and-unlink fallback both names on the one
# file, as the manual says; for a batch, every logged rename real and the
# undo of the partial log giving back every logged file. Every boundary of a
# run on both rename paths, and of a short batch, deterministically.
source "$(dirname "$0")/traced_runs.sh"
gif=$(printf 'GIF89a'; head -c 200 /dev/zero | tr '\0' 'g')
zip=$(printf 'PK'; head -c 200 /dev/zero | tr '\0' 'z')
fallback=(-e inject=renameat2:error=ENOSYS)
kills=0
declare -A seen

# The requests of a whole run, one name a line, from the first after the
# program is loaded; $1 is the run's directory, the rest strace options.
requests_of() {
  local dir=$1
  shift
  (cd "$dir" && strace -f -qq -o "$scratch/all.txt" "$@" </dev/null >/dev/null 2>&1)
  sed -E 's/^[0-9]+ +//; s/\(.*//' "$scratch/all.txt" | grep -vE '^(\+\+\+|---|execve$)'
}

# Runs the command in the directory, killed on entering the given occurrence
# of the given request.
killed_at() {
  local dir=$1 name=$2 occurrence=$3
  shift 3
  local extra=()
  # On the fallback renameat2 is refused; a kill at it is a kill before it.
  [ "$mode" = fallback ] && [ "$name" != renameat2 ] && extra=("${fallback[@]}")
  { (cd "$dir" && exec strace -f -qq -o /dev/null -e trace="$name,renameat2" "${extra[@]}" \
    -e inject="$name:signal=KILL:when=$occurrence" "$@" >"$dir/log" 2>/dev/null); } 2>/dev/null
  # strace ends as its tracee did.
  [ $? = 137 ] || fail "$mode: the kill at $name #$occurrence did not land"
  kills=$((kills + 1))
}

# Calls the check for each request of a run in turn, with the request's name
# and which of its kind it is.
each_request() {
  local requests=$1 check=$2
  declare -A count=()
  while read -r name; do
    count[$name]=$((${count[$name]:-0} + 1))
    "$check" "$name" "${count[$name]}"
  done <<<"$requests"
}

check_single() {
  local dir="$scratch/$mode-$1-$2"
  mkdir "$dir" && printf '%s' "$gif" >"$dir/FOO.BAR"
  killed_at "$dir" "$1" "$2" "$program" FOO.BAR
  local left
  left=$(cd "$dir" && ls -A | grep -v '^log$' | tr '\n' ' ')
  seen["$mode: $left"]=$((${seen["$mode: $left"]:-0} + 1))
  case "$left" in
    "FOO.BAR " | "FOO.GIF ") ;;
    "FOO.BAR FOO.GIF ")
      [ "$mode" = fallback ] && [ "$(stat -c %i "$dir/FOO.BAR")" = "$(stat -c %i "$dir/FOO.GIF")" ] ||
        fail "$mode, killed at $1 #$2: two files" ;;
    *) fail "$mode, killed at $1 #$2: the directory holds $left" ;;
  esac
  for name in $left; do
    [ "$(cat "$dir/$name")" = "$gif" ] || fail "$mode, killed at $1 #$2: the bytes of $name changed"
  done
}

check_batch() {
  local dir="$scratch/batch-$1-$2"
  mkdir "$dir" && printf '%s' "$gif" >"$dir/A.DAT" && printf '%s' "$zip" >"$dir/B.DAT" &&
    printf 'text' >"$dir/C.DAT" && printf 'A.DAT\nB.DAT\nC.DAT\n' >"$dir/list"
  killed_at "$dir" "$1" "$2" "$program" '(+L)' list
  local where="$mode, batch killed at $1 #$2"
  # Every logged rename is real.
  while read -r old _ _ new; do
    [ -f "$dir/$new" ] && [ ! -e "$dir/$old" ] || fail "$where: logged $old to $new, not done"
  done < <(tr -d '\r' <"$dir/log" | grep ' changed to ')
  # The undo of the partial log gives every logged file its old name back.
  (cd "$dir" && "$program" '(+U)' log >/dev/null)
  [ "$(cat "$dir/A.DAT" 2>/dev/null || cat "$dir/A.GIF")" = "$gif" ] || fail "$where: A lost"
  [ "$(cat "$dir/B.DAT" 2>/dev/null || cat "$dir/B.ZIP")" = "$zip" ] || fail "$where: B lost"
  [ "$(cat "$dir/C.DAT")" = text ] || fail "$where: C changed"
  if tr -d '\r' <"$dir/log" | grep -q '^A.DAT changed to'; then
    [ -f "$dir/A.DAT" ] && [ ! -e "$dir/A.GIF" ] || fail "$where: the undo left A.GIF"
  fi
}

for mode in renameat2 fallback; do
  probe="$scratch/probe-$mode"
  mkdir "$probe" && printf '%s' "$gif" >"$probe/FOO.BAR"
  extra=()
  [ "$mode" = fallback ] && extra=("${fallback[@]}")
  requests=$(requests_of "$probe" "${extra[@]}" "$program" FOO.BAR)
  grep -q '^link' <<<"$requests" || [ "$mode" = renameat2 ] || fail "the fallback made no link"
  echo "== a run killed at each of its $(wc -l <<<"$requests") requests, $mode"
  each_request "$requests" check_single
done

mode=renameat2
probe="$scratch/probe-batch"
mkdir "$probe" && printf '%s' "$gif" >"$probe/A.DAT" && printf '%s' "$zip" >"$probe/B.DAT" &&
  printf 'text' >"$probe/C.DAT" && printf 'A.DAT\nB.DAT\nC.DAT\n' >"$probe/list"
requests=$(requests_of "$probe" "$program" '(+L)' list)
echo "== a batch of three killed at each of its $(wc -l <<<"$requests") requests"
each_request "$requests" check_batch

echo "what a killed run left:"
for key in "${!seen[@]}"; do printf '  %4d  %s\n' "${seen[$key]}" "$key"; done | sort -k2
echo "$kills kills, each at the entry of one request"
finish
