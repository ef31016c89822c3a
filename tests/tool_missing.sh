#!/usr/bin/env bash
# Stands in for a test whose tool is not on this machine: a skip by name
# outside CI; under CI, which installs every tool, a failure.
if [ "${CI:-}" = true ]; then
  echo "$1 is missing: CI installs it, so the install is broken"
  exit 1
fi
echo "skipped: no $1 on this machine"
exit 77
