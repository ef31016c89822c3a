#!/usr/bin/env bash
# Runs the Windows build's tests under Wine: its unit tests (cross-built), then
# the end-to-end tests, built for this machine, against queltrix.exe.
# Usage: run_windows_tests.sh WINDOWS_BUILD_DIR [JOBS]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$1" && pwd)
jobs=${2:-$(nproc)}

# Outside CI a missing tool skips the Windows tests, by name; CI installs
# every tool, so there a missing one is a broken install and fails.
missing() {
  if [ "${CI:-}" = true ]; then
    echo "Windows tests cannot run: $1 (CI installs it: the install is broken)"
    exit 1
  fi
  echo "Windows tests skipped: $1"
  exit 0
}
for tool in wine wineboot wineserver setarch; do
  command -v "$tool" >/dev/null || missing "no $tool"
done
[ -x "$build/tests/queltrix_unit_tests.exe" ] || missing "no unit tests in $build (no GoogleTest sources?)"

# A prefix of its own, no display, nothing that would ask for a download.
scratch=$(mktemp -d)
trap 'wineserver -k 2>/dev/null || true; rm -rf "$scratch"' EXIT
export WINEPREFIX="$scratch/prefix" HOME="$scratch" WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY

# Boot the prefix once, before any test. COM1 and COM2 would be the machine's
# serial ports: point them at harmless files. The services read the ports when
# they start, so the server is restarted after.
setarch x86_64 -R wineboot -i >"$scratch/boot.log" 2>&1
for port in COM1 COM2; do
  : >"$scratch/$port.dev"
  setarch x86_64 -R wine reg add 'HKLM\Software\Wine\Ports' /v "$port" /t REG_SZ \
    /d "$scratch/$port.dev" /f >/dev/null 2>&1
done
wineserver -w
# Keep one server and its services up for the whole run, started here with
# no test's pipes: a service started by a test's process would inherit its
# standard output and hold the pipe open after the program ended.
wineserver -p </dev/null >/dev/null 2>&1
setarch x86_64 -R wineboot </dev/null >/dev/null 2>&1

echo "== Windows unit tests under Wine"
(cd "$build" && ctest -j "$jobs" --output-on-failure)

echo "== end-to-end tests of queltrix.exe under Wine"
e2e="$build/e2e"
cmake -S "$root" -B "$e2e" -DCMAKE_BUILD_TYPE=RelWithDebInfo ${QUELTRIX_E2E_FLAGS:-} \
  -DQUELTRIX_TEST_COMMAND="setarch x86_64 -R wine $build/queltrix.exe" \
  -DQUELTRIX_TEST_HOST=windows -DQUELTRIX_WINDOWS_HELPERS="$build" >/dev/null
cmake --build "$e2e" -j "$jobs" --target queltrix_e2e_tests
(cd "$e2e" && ctest -j "$jobs" --output-on-failure -R '^(EndToEnd|HeldAtTheBanner|BatchRun|Console|Folders|RightNames)\.')

echo "== runs of queltrix.exe racing each other under Wine"
bash "$root/tests/concurrency.sh" "setarch x86_64 -R wine $build/queltrix.exe" "${WINE_RACE_ROUNDS:-20}"
