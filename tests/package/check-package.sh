#!/usr/bin/env bash
# Builds the Debian package from a built tree and checks it as a user would receive it: its files
# (exactly those the source tree ships, owned by root, programs executable), its declared runtime
# dependencies, the desktop entry, document types and man page it carries, and the installed
# vlxexport run from an unpacked copy on the installed example with an installed filter.
# Usage: check-package.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/velorix-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# --- the package -----------------------------------------------------------------------------------
if ! cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  echo "FAIL: cpack did not build the package" >&2
  exit 1
fi
debs=("$work"/out/velorix_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "FAIL: expected one velorix_*.deb, got: ${debs[*]}" >&2; exit 1; }
deb=${debs[0]}
version=$(sed -n 's/^project(Velorix VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")
arch=$(dpkg --print-architecture)
[ "$(basename "$deb")" = "velorix_${version}_${arch}.deb" ] || fail "package file name $(basename "$deb")"
[ "$(dpkg-deb -f "$deb" Package)" = velorix ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version $(dpkg-deb -f "$deb" Version)"

# --- its files: what the source tree ships, nothing else ---------------------------------------------
{
  echo usr/bin/velorix
  echo usr/bin/vlxexport
  (cd "$src/xsl/export" && find . -type f | sed 's|^\./|usr/share/velorix/xsl/export/|')
  (cd "$src/examples" && ls README.md *.vlx *.csv | sed 's|^|usr/share/velorix/examples/|')
  (cd "$src/doc/manual" && find . -type f | sed 's|^\./|usr/share/doc/velorix/|')
  echo usr/share/man/man1/vlxexport.1.gz
  echo usr/share/applications/velorix.desktop
  echo usr/share/mime/packages/velorix.xml
  echo usr/share/icons/hicolor/scalable/apps/velorix.svg
} | sort >"$work/expected"
# The files everyone looks for by name, in case the globs above and the install rules agree on too
# little.
for f in usr/share/velorix/xsl/export/xml.vxf usr/share/velorix/xsl/export/peaks.vxf \
  usr/share/velorix/xsl/export/points.vxf usr/share/velorix/examples/example.vlx \
  usr/share/velorix/examples/example-scans.csv usr/share/doc/velorix/index.html; do
  grep -qx "$f" "$work/expected" || fail "the source tree lacks $f"
done
dpkg-deb -c "$deb" >"$work/contents"
awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' "$work/contents" | sort >"$work/actual"
if ! diff -u "$work/expected" "$work/actual" >"$work/files.diff"; then
  fail "package files differ from the shipped files (- missing, + unexpected):"
  cat "$work/files.diff" >&2
fi
awk '$2 != "root/root" { print $6 }' "$work/contents" | grep . >&2 && fail "files not owned by root"
for exe in ./usr/bin/velorix ./usr/bin/vlxexport; do
  awk -v f="$exe" '$6 == f { print $1 }' "$work/contents" | grep -qx -- '-rwxr-xr-x' || fail "$exe is not mode 755"
done
awk '$1 !~ /^d/ && $6 !~ /^\.\/usr\/bin\// && $1 != "-rw-r--r--" { print $1, $6 }' "$work/contents" | grep . >&2 &&
  fail "data files not mode 644"

# --- declared dependencies: the real Debian packages of the linked libraries -------------------------
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
names=$(echo "$depends" | tr ',|' '\n\n' | sed 's/(.*)//; s/:.*//; s/[[:space:]]//g' | grep . | sort -u)
for pkg in libc6 libstdc++6 zlib1g libxml2 libxslt1.1 libqt6core6 libqt6gui6 libqt6widgets6 \
  libqt6svg6 libqcustomplot2.1-qt6; do
  echo "$names" | grep -qx -- "$pkg" || fail "Depends lacks $pkg"
done
for pkg in $names; do
  case $pkg in *-dev) fail "Depends names a development package: $pkg" ;; esac
  # Every name must be a package this machine knows (the libraries were linked from them).
  dpkg-query -W -f='${Status}\n' "$pkg" 2>/dev/null | grep -q 'install ok installed' ||
    fail "Depends names $pkg, which is not an installed Debian package here"
done

# --- unpacked: desktop entry, document types, man page -----------------------------------------------
root="$work/root"
dpkg-deb -x "$deb" "$root"
desktop-file-validate "$root/usr/share/applications/velorix.desktop" || fail "desktop entry does not validate"
grep -qx 'Exec=velorix %f' "$root/usr/share/applications/velorix.desktop" || fail "desktop entry Exec"
grep -qx 'Icon=velorix' "$root/usr/share/applications/velorix.desktop" || fail "desktop entry Icon"
xmllint --noout "$root/usr/share/mime/packages/velorix.xml" "$root/usr/share/icons/hicolor/scalable/apps/velorix.svg" ||
  fail "MIME package or icon is not well-formed XML"
# The types as the desktop's MIME database sees them, and the entry opening every one of them.
mkdir -p "$work/mime/packages"
cp "$root/usr/share/mime/packages/velorix.xml" "$work/mime/packages/"
if update-mime-database "$work/mime" >"$work/mime.log" 2>&1; then
  types=$(sed -n 's/^[0-9]*:\(application\/x-velorix-[a-z]*\):\*\.\([a-z]*\)$/\1 \2/p' "$work/mime/globs2" | sort)
  [ "$(echo "$types" | awk '{ print $2 }' | sort | tr '\n' ' ')" = "vlx vlxx vlxxz vlxz " ] ||
    fail "MIME globs: $types"
  desktop_types=$(sed -n 's/^MimeType=//p' "$root/usr/share/applications/velorix.desktop" | tr ';' '\n' | grep . | sort)
  [ "$desktop_types" = "$(echo "$types" | awk '{ print $1 }' | sort)" ] || fail "desktop entry MimeType differs from the MIME package"
else
  cat "$work/mime.log" >&2
  fail "update-mime-database rejects the MIME package"
fi
zcat "$root/usr/share/man/man1/vlxexport.1.gz" >"$work/vlxexport.1"
grep -q '@' "$work/vlxexport.1" && fail "man page has an unreplaced @...@ placeholder"
grep -q "Velorix $version" "$work/vlxexport.1" || fail "man page lacks the version"
warnings=$(LC_ALL=C.UTF-8 groff -man -ww -z -Tutf8 "$work/vlxexport.1" 2>&1 || true)
[ -z "$warnings" ] || fail "man page warnings: $warnings"
LC_ALL=C.UTF-8 groff -man -Tutf8 -P-cbou "$work/vlxexport.1" >"$work/vlxexport.txt" 2>/dev/null
for section in SYNOPSIS OPTIONS 'FILTER LOOK-UP' 'EXIT STATUS' EXAMPLES; do
  grep -q "^$section" "$work/vlxexport.txt" || fail "man page lacks the section $section"
done

# --- the installed vlxexport, unpacked, on the installed example with installed filters --------------
exe="$root/usr/bin/vlxexport"
home="$work/home"
mkdir -p "$home" "$work/run"
run() { (cd "$work/run" && env -u LD_LIBRARY_PATH -u XDG_DATA_HOME HOME="$home" "$exe" "$@"); }
# Every option of the usage text is described in the man page.
run --help >"$work/help.txt" || true
options=$(grep -o -- '--[a-z]*' "$work/help.txt" | sort -u)
[ -n "$options" ] || fail "vlxexport --help printed no options"
for option in $options; do
  grep -q -- "^ *$option" "$work/vlxexport.txt" || fail "man page does not describe $option"
done
cp "$root/usr/share/velorix/examples/example.vlx" "$work/run/"
if run --vxf=peaks example.vlx >"$work/peaks.log" 2>&1; then
  grep -qx "Filter file name: .*/root/usr/share/velorix/xsl/export/peaks.vxf" "$work/peaks.log" ||
    fail "vlxexport did not take the installed filter: $(grep 'Filter file name' "$work/peaks.log")"
  head -n 1 "$work/run/example.peaks.csv" | grep -q '^zone,experiment,curve,' || fail "example.peaks.csv header"
  [ "$(wc -l <"$work/run/example.peaks.csv")" -gt 1 ] || fail "example.peaks.csv has no rows"
else
  cat "$work/peaks.log" >&2
  fail "installed vlxexport --vxf=peaks failed"
fi
# The default filter, and the same bytes as the program of the build tree writes.
if run example.vlx >"$work/xml.log" 2>&1; then
  grep -qx "Filter file name: .*/root/usr/share/velorix/xsl/export/xml.vxf" "$work/xml.log" || fail "default filter not the installed one"
  mkdir -p "$work/ref"
  cp "$src/examples/example.vlx" "$work/ref/"
  (cd "$work/ref" && "$build/console/vlxexport" example.vlx >/dev/null 2>&1) || fail "build-tree vlxexport failed"
  cmp -s "$work/run/example.xml" "$work/ref/example.xml" || fail "installed and build-tree exports differ"
else
  cat "$work/xml.log" >&2
  fail "installed vlxexport with the default filter failed"
fi
# Every library both programs need resolves from the system alone.
for program in velorix vlxexport; do
  missing=$(env -u LD_LIBRARY_PATH ldd "$root/usr/bin/$program" | grep 'not found' || true)
  [ -z "$missing" ] || fail "$program: $missing"
done

if [ $failures -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "Package $(basename "$deb") checked"
