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

# The same samples again in one process: a batch over the list of names, its
# log, then the undo of that log, which puts every name back.
echo
echo "Many files in one run, back from a fresh copy:"
rm -f ./*
for sample in "$here"/samples/*; do
  case "$sample" in *.py) continue ;; esac
  cp "$sample" "$scratch/"
done
echo "\$ ls | queltrix '(+L)' > batch.log"
ls | "$program" '(+L)' >"$scratch/../demo-batch.log"
echo "(exit status $?)"
tr -d '\r' <"$scratch/../demo-batch.log" | sed 's/ *$//'
echo
echo "\$ queltrix '(+U)' < batch.log"
"$program" '(+U)' <"$scratch/../demo-batch.log" | tr -d '\r' | sed 's/ *$//'
echo "(exit status ${PIPESTATUS[0]})"
rm -f "$scratch/../demo-batch.log"
echo
echo "Files now in $scratch:"
ls -1

