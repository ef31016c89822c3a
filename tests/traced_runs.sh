# Sourced by the traced tests: the program under test, a scratch directory
# to run it in, the count of failures, and the traced requests of a run.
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

# Runs the program with the given arguments in the current directory and
# prints its requests after the banner line, less the console writes and the
# looks at whether a standard stream is a terminal.
trace_run() {
  strace -f -qq -e trace=%file,%desc,rename,renameat2,link,unlink -o "$scratch/trace.txt" \
    "$program" "$@" >/dev/null
  sed -E 's/^[0-9]+ +//' "$scratch/trace.txt" |
    awk 'seen && !/^write\(1,/ && !/^ioctl\([0-2], TCGETS/ {print} /^write\(1, "QUELTRIX/ {seen=1}'
}

# Fails when the last traced run made a request that could change a file.
check_no_writes() {
  if grep -E 'O_WRONLY|O_RDWR|O_CREAT|O_TRUNC|truncate|unlink|(^|[^a-z])link\(|symlink|mkdir|^write\([^1]|pwrite' \
    <(sed -E 's/^[0-9]+ +//' "$scratch/trace.txt"); then
    fail "$1: a request that could change a file"
  fi
}

# The closing line ctest's log shows.
finish() {
  echo "$((failures == 0 ? 1 : 0)) passed, $((failures > 0 ? 1 : 0)) failed"
  exit $((failures > 0))
}
