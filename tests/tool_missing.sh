#!/usr/bin/env bash
# Stands in for a test whose tool is not on this machine: a skip outside CI;
# under CI, which installs every tool, a failure.
#   tool_missing.sh TOOL PACKAGE
if [ "${CI:-}" = true ]; then
  echo "$1 is missing: CI installs the package $2, so the install is broken"
  exit 1
fi
echo "skipped: no $1 on this machine (the package $2 brings it)"
exit 77
