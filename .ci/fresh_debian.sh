#!/usr/bin/env bash
# The build on a fresh Debian 12 that has nothing but the packages of
# README's install line: a minimal root from Debian's mirror, those packages
# installed in it without their recommendations, then the make targets README
# documents, run in it as CI runs them (CI=true: a test whose tool is missing
# fails). The Debian package built there is installed there and run.
# Needs root, debootstrap, unshare and the mirror; nothing else leaves here.
#   .ci/fresh_debian.sh
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}
security=${DEBIAN_SECURITY_MIRROR:-http://deb.debian.org/debian-security}
# The base system's packages are kept between runs: a later run downloads
# only what changed.
cache=/var/cache/queltrix-fresh-debian
mkdir -p "$cache"

packages=$(sed -n 's/^ *sudo apt-get install \([a-z].*\)$/\1/p' "$top/README.md" | grep -v '\./' || true)
if [ -z "$packages" ] || [ "$(wc -l <<<"$packages")" != 1 ]; then
  echo "README.md has no single install line (sudo apt-get install PACKAGE...)"
  exit 1
fi
echo "README's packages: $packages"

work=$(mktemp -d /var/tmp/queltrix-fresh.XXXXXX)
root=$work/root
# Whatever was started in the root and is still there is ended before the
# root goes. The mounts live in a mount namespace of their own, so none of
# them outlives the run or is seen from here.
end_runs_in_root() {
  local proc
  for proc in /proc/[0-9]*; do
    [ "$(readlink "$proc/root" 2>/dev/null)" = "$root" ] && kill -9 "${proc#/proc/}" 2>/dev/null
  done
  return 0
}
trap 'end_runs_in_root; rm -rf --one-file-system "$work"' EXIT

# The mirror is the one network; a dropped download is tried again.
for attempt in 1 2 3; do
  if debootstrap --variant=minbase --cache-dir="$cache" bookworm "$root" "$mirror" \
    >"$work/debootstrap.log" 2>&1; then
    break
  fi
  tail -n 20 "$work/debootstrap.log"
  [ "$attempt" != 3 ] || { echo "debootstrap failed three times"; exit 1; }
  rm -rf --one-file-system "$root"
  sleep 15
done
cat >"$root/etc/apt/sources.list" <<EOF
deb $mirror bookworm main
deb $mirror bookworm-updates main
deb $security bookworm-security main
EOF
echo "fresh Debian 12 root: $(cat "$root/etc/debian_version")"

# The source as the repository has it, without build directories.
mkdir "$root/src"
git -C "$top" ls-files -z --cached --others --exclude-standard |
  tar -C "$top" --null -T - -cf - | tar -C "$root/src" -xf -

cat >"$root/fresh-build.sh" <<EOF
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
retries="-o Acquire::Retries=5"
apt-get \$retries update >/dev/null
apt-get \$retries install -y --no-install-recommends $packages >/var/tmp/install.log ||
  { tail -n 30 /var/tmp/install.log; exit 1; }
echo "installed: $packages"
cd /src
step() {
  local name=\$1 started=\$SECONDS
  shift
  if ! "\$@" >/var/tmp/step.log 2>&1; then
    tail -n 60 /var/tmp/step.log
    echo "fresh Debian 12: \$name failed"
    exit 1
  fi
  echo "fresh Debian 12: \$name passed (\$((SECONDS - started)) s)"
}
step "make demo" make demo
step "make test" make test
step "make package" make package
step "make install" make install PREFIX=/var/tmp/prefix
step "make windows-test" make windows-test
step "make windows-package" make windows-package
# The ZIP holds every part; the package installs and runs.
parts=\$(cmake -E tar tf build-windows/queltrix-*-win64.zip | sed 's,^[^/]*/,,' | sort | paste -sd' ')
[ "\$parts" = "QUICKSTART.txt README.md queltrix.exe queltrix.txt" ] ||
  { echo "fresh Debian 12: the ZIP holds \$parts"; exit 1; }
echo "fresh Debian 12: the ZIP holds \$parts"
step "installing the package" apt-get install -y ./build/queltrix_*.deb
status=0
queltrix >/var/tmp/out || status=\$?
printf 'QUELTRIX version 1.0 Made by the QUELTRIX team 2026\r\n\r\nRun time error number: 004' | cmp - /var/tmp/out
[ "\$status" = 32 ]
echo "fresh Debian 12: the installed package ran: banner and error 004, status 32"
EOF

# proc and sys for the tests and the tools; ptys of the root's own for the tests that
# hold a pseudo-terminal; shared memory for Wine.
unshare --mount --propagation private -- bash -c '
  set -e
  root=$1
  mount -t proc proc "$root/proc"
  mount -t sysfs sysfs "$root/sys"  # as on a machine: the C library counts processors there
  mount -t devpts -o newinstance,ptmxmode=0666,mode=620 devpts "$root/dev/pts"
  mount --bind "$root/dev/pts/ptmx" "$root/dev/ptmx"
  mount -t tmpfs tmpfs "$root/dev/shm"
  exec chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
    LANG=C.UTF-8 CI=true bash /fresh-build.sh
' bash "$root"
