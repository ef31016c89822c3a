#!/usr/bin/env bash
# Runs the program on a scratch copy of the bundled samples and shows what
# happened to each. The samples themselves are left untouched.
set -u
program=$(realpath "${1:-build/queltrix}")
here=$(cd "$(dirname "$0")" && pwd)
scratch="$here/demo"
rm -rf "$scratch"
mkdir -p "$scratch"
for sample in "$here"/samples/*; do
  case "$sample" in *.py) continue ;; esac
  cp "$sample" "$scratch/"
done
cd "$scratch" || exit 1
echo "Scratch copy of the samples: $scratch"
for name in $(ls); do
  echo
  echo "\$ queltrix $name"
  output=$("$program" "$name" | tr -d '\r'; exit "${PIPESTATUS[0]}")
  status=$?
  echo "$output"  # the run-error message has no line end of its own
  echo "(exit status $status)"
done
echo
echo "Files now in $scratch:"
ls -1
