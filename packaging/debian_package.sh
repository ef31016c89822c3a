#!/usr/bin/env bash
# Builds the Debian package (debian/) the way a distribution does, with
# dpkg-buildpackage, in a copy of the source tree under OUT: the build's own
# files stay out of the tree, and out of its parent directory, where
# dpkg-buildpackage leaves its results. The .deb is left in OUT.
#   packaging/debian_package.sh [OUT [DPKG-BUILDPACKAGE OPTIONS]]
# OUT is build by default, the options -b (the binary package only); -F
# builds the source package too.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "${1:-build}")
shift || true
[ $# -gt 0 ] || set -- -b

for tool in dpkg-buildpackage:dpkg-dev dpkg-parsechangelog:dpkg-dev; do
  if ! command -v "${tool%%:*}" >/dev/null; then
    echo "The Debian package needs ${tool%%:*}: install the package ${tool#*:}" >&2
    exit 1
  fi
done
version=$(dpkg-parsechangelog -l "$here/debian/changelog" -S Version)

# The source is the tree without its version control, its build directories
# (any with a CMake cache, and OUT) and the build's leftovers in debian/.
work="$out/debian-package"
rm -rf "$work"
mkdir -p "$work/queltrix-$version"
excludes=(--exclude=./.git --exclude='./obj-*' --exclude=./demo)
for dir in "$here"/*/; do
  dir=${dir%/}
  if [ -f "$dir/CMakeCache.txt" ] || [ "$(realpath -m "$dir")" = "$out" ]; then
    excludes+=("--exclude=./${dir##*/}")
  fi
done
for leftover in .debhelper files debhelper-build-stamp queltrix '*.substvars' '*.debhelper.log' tmp; do
  excludes+=("--exclude=./debian/$leftover")
done
tar -C "$here" -cf - "${excludes[@]}" . | tar -C "$work/queltrix-$version" -xf -

# What the build needs is said by the packages' names, as apt-get takes them
# (debhelper-compat is debhelper's).
if ! unmet=$(cd "$work/queltrix-$version" && dpkg-checkbuilddeps 2>&1); then
  echo "$unmet" >&2
  names=$(sed -n 's/.*Unmet build dependencies: //p' <<<"$unmet" |
    sed -e 's/([^)]*)//g' -e 's/<[^>]*>//g' -e 's/:native//g' -e 's/debhelper-compat/debhelper/g' |
    tr -s ' ' | sed 's/^ //; s/ $//')
  echo "The Debian package's build needs: sudo apt-get install $names" >&2
  exit 1
fi
(cd "$work/queltrix-$version" && dpkg-buildpackage -us -uc "$@")

rm -f "$out"/queltrix_*.deb
cp "$work"/queltrix_"$version"_*.deb "$out/"
ls "$out"/queltrix_"$version"_*.deb
