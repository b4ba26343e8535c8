#!/usr/bin/env bash
# Installs the Debian package into a clean Debian 12 root, uses it, and removes it again:
#   apt-get install ./velorix_*.deb (dependencies from the Debian mirror), the installed vlxexport
#   on the installed example through installed filters, the desktop files registered, the desktop
#   program started offscreen on the example, then apt-get purge and nothing of it left behind.
# The root is made by mmdebstrap (root and network needed). Where that cannot run, the package is
# unpacked with dpkg -x instead and its vlxexport run from there against this machine's libraries.
#
# Usage: scripts/install-test.sh [BUILD_DIR | PACKAGE.deb]     (default build/release)
#   VLX_INSTALL_TEST=chroot|extract chooses the method instead of trying the root first.
#   VLX_DEBIAN_MIRROR sets the mirror (default http://deb.debian.org/debian).
set -euo pipefail
root_dir=$(cd "$(dirname "$0")/.." && pwd)
arg=${1:-build/release}
case $arg in
  *.deb) deb=$(realpath "$arg") ;;
  *)
    build=$(realpath "$arg")
    cmake --build "$build" --target package
    deb=$(ls -t "$build"/velorix_*.deb | head -n 1)
    ;;
esac
[ -f "$deb" ] || { echo "No package: $deb" >&2; exit 1; }
echo "== Package $(basename "$deb")"
dpkg-deb -f "$deb" Package Version Architecture Depends Recommends

work=$(mktemp -d "${TMPDIR:-/tmp}/velorix-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
cp "$deb" "$work/"

# What runs inside the clean root, as root, from /tmp.
cat >"$work/inside.sh" <<'INSIDE'
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
cd /tmp
fail() { echo "FAIL: $*" >&2; exit 1; }
echo "== apt-get install ./velorix_*.deb"
# mmdebstrap's root leaves recommended packages out; an ordinary Debian installation takes them.
apt-get install -y -o APT::Install-Recommends=true ./velorix_*.deb
dpkg-query -W -f='${Status}\n' velorix | grep -qx 'install ok installed' || fail "velorix is not installed"
command -v velorix vlxexport
! ldd /usr/bin/velorix /usr/bin/vlxexport | grep 'not found' || fail "a library is missing"

echo "== vlxexport on the installed example"
mkdir -p /tmp/run && cd /tmp/run
cp /usr/share/velorix/examples/example.vlx /usr/share/velorix/examples/example-scans.csv .
vlxexport --vxf=peaks example.vlx | tee peaks.log
# The filter's name is printed relative to the current folder.
filter=$(sed -n 's/^Filter file name: //p' peaks.log)
[ "$(realpath "$filter")" = /usr/share/velorix/xsl/export/peaks.vxf ] || fail "not the installed filter: $filter"
grep -qx 'OK: No errors found' peaks.log || fail "export reported errors"
head -n 2 example.peaks.csv | cut -c 1-160
grep -q '^zone,experiment,curve,' example.peaks.csv || fail "no peak table"
vlxexport --vxf=points --outext=csv example.vlx >/dev/null
[ "$(wc -l <example.csv)" -eq 352 ] || fail "points export"
vlxexport example.vlx >/dev/null
grep -q '<velorix' example.xml || fail "default filter"

echo "== documentation and desktop files"
test -s /usr/share/doc/velorix/index.html
zcat /usr/share/man/man1/vlxexport.1.gz | grep -q '^\.SH EXIT STATUS' || fail "man page"
test -s /usr/share/icons/hicolor/scalable/apps/velorix.svg
if command -v update-mime-database >/dev/null; then
  grep -q '^[0-9]*:application/x-velorix-vlx:\*\.vlx$' /usr/share/mime/globs2 || fail "MIME type not registered"
  echo "MIME types registered"
fi
if command -v update-desktop-database >/dev/null; then
  grep -q '^application/x-velorix-vlx=.*velorix\.desktop' /usr/share/applications/mimeinfo.cache ||
    fail "desktop entry not registered"
  echo "desktop entry registered"
fi

echo "== velorix, offscreen, on the example (still running after 10 s: it started)"
set +e
QT_QPA_PLATFORM=offscreen timeout 10 velorix /tmp/run/example.vlx >velorix.log 2>&1
status=$?
set -e
[ $status -eq 124 ] || { cat velorix.log >&2; fail "velorix ended with $status"; }

echo "== apt-get purge velorix"
cd /tmp
apt-get purge -y velorix
apt-get autoremove --purge -y >/dev/null
! dpkg-query -W -f='${Status}\n' velorix 2>/dev/null | grep -q installed || fail "velorix still installed"
for path in /usr/bin/velorix /usr/bin/vlxexport /usr/share/velorix /usr/share/doc/velorix \
  /usr/share/man/man1/vlxexport.1.gz /usr/share/applications/velorix.desktop \
  /usr/share/mime/packages/velorix.xml /usr/share/icons/hicolor/scalable/apps/velorix.svg; do
  [ ! -e "$path" ] || fail "$path left behind"
done
if [ -f /usr/share/mime/globs2 ] && grep -q velorix /usr/share/mime/globs2; then fail "MIME types left behind"; fi
echo "Installed, used and removed cleanly"
INSIDE

in_root() {
  local mirror=${VLX_DEBIAN_MIRROR:-http://deb.debian.org/debian}
  echo "== A clean Debian 12 root (mmdebstrap, $mirror)"
  # The root lives only while the hooks run; /dev/null as target discards it afterwards.
  mmdebstrap --variant=apt --quiet bookworm /dev/null "$mirror" \
    --customize-hook="copy-in $work/inside.sh $work/$(basename "$deb") /tmp" \
    --customize-hook='chroot "$1" bash /tmp/inside.sh'
}

unpacked() {
  echo "== dpkg -x into a folder (no clean root here)"
  local root="$work/root" run="$work/run" failures=0
  dpkg-deb -x "$deb" "$root"
  # The declared dependencies must name the packages this machine has the libraries from.
  for pkg in $(dpkg-deb -f "$deb" Depends | tr ',|' '\n\n' | sed 's/(.*)//; s/:.*//; s/[[:space:]]//g' | grep .); do
    dpkg-query -W -f='${Status}\n' "$pkg" 2>/dev/null | grep -qx 'install ok installed' ||
      { echo "FAIL: dependency $pkg is not installed here" >&2; failures=$((failures + 1)); }
  done
  mkdir -p "$run" "$work/home"
  cp "$root/usr/share/velorix/examples/example.vlx" "$run/"
  (cd "$run" && env -u LD_LIBRARY_PATH -u XDG_DATA_HOME HOME="$work/home" "$root/usr/bin/vlxexport" --vxf=peaks example.vlx) |
    tee "$work/peaks.log"
  local filter
  filter=$(sed -n 's/^Filter file name: //p' "$work/peaks.log")
  [ "$(cd "$run" && realpath "$filter")" = "$(realpath "$root")/usr/share/velorix/xsl/export/peaks.vxf" ] ||
    { echo "FAIL: not the installed filter: $filter" >&2; failures=$((failures + 1)); }
  head -n 2 "$run/example.peaks.csv" | cut -c 1-160
  [ $failures -eq 0 ] || exit 1
  echo "Unpacked and used (not installed: no clean root could be made here)"
}

method=${VLX_INSTALL_TEST:-}
if [ -z "$method" ]; then
  host=$(echo "${VLX_DEBIAN_MIRROR:-http://deb.debian.org/debian}" | sed -E 's|^[a-z]+://([^/:]+).*|\1|')
  if [ "$(id -u)" -eq 0 ] && command -v mmdebstrap >/dev/null &&
    timeout 10 bash -c "exec 3<>/dev/tcp/$host/80" 2>/dev/null; then
    method=chroot
  else
    method=extract
  fi
fi
case $method in
  chroot) in_root ;;
  extract) unpacked ;;
  *) echo "VLX_INSTALL_TEST must be chroot or extract" >&2; exit 1 ;;
esac
