#!/usr/bin/env bash
# The Debian package holds exactly the files it should, names the dependencies shared-library
# analysis cannot see, and carries the version its programs print.
#   package_contents.sh PACKAGE.deb VERSION
# Exits 77 (skipped) when the package has not been built (scripts/package builds it), unless
# UPO_PACKAGE_REQUIRED is set, as the package test preset sets it.
set -euo pipefail
readonly deb=$1 version=$2
readonly skipped=77
if [ ! -f "$deb" ]; then
  echo "no package at $deb; scripts/package builds it" >&2
  [ -n "${UPO_PACKAGE_REQUIRED:-}" ] && exit 1
  exit "$skipped"
fi

readonly expected_files="./usr/bin/requestupo
./usr/bin/requestupo-archive
./usr/bin/upo-archive
./usr/bin/upo-fetch
./usr/lib/requestupo/upo-archive-postgresql.so
./usr/lib/requestupo/upo-archive-sqlite.so
./usr/lib/requestupo/upo-pdf.so
./usr/lib/requestupo/upo-verify.so
./usr/lib/systemd/user/upo-archive-refresh.service
./usr/lib/systemd/user/upo-archive-refresh.timer
./usr/share/applications/requestupo-archive.desktop
./usr/share/applications/requestupo.desktop
./usr/share/doc/requestupo/changelog.gz
./usr/share/doc/requestupo/copyright
./usr/share/icons/hicolor/scalable/apps/requestupo-archive.svg
./usr/share/icons/hicolor/scalable/apps/requestupo.svg
./usr/share/man/man1/requestupo-archive.1.gz
./usr/share/man/man1/requestupo.1.gz
./usr/share/man/man1/upo-archive.1.gz
./usr/share/man/man1/upo-fetch.1.gz"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

listing=$(dpkg-deb -c "$deb")
echo "$listing"
# Directories are left out: only the files say whether something is missing or slipped in (a
# test program or a library installed by mistake).
files=$(echo "$listing" | awk '$1 !~ /^d/ { print $6 }' | sort)
[ "$files" = "$expected_files" ] ||
  fail "files differ from the expected list:"$'\n'"$(diff <(echo "$expected_files") <(echo "$files"))"
echo "$listing" | awk '$2 != "root/root" { bad = 1; print "not owned by root: " $6 } END { exit bad }' >&2 ||
  fail "files not owned by root"

[ "$(dpkg-deb -f "$deb" Package)" = requestupo ] || fail "Package is $(dpkg-deb -f "$deb" Package)"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "Version is $(dpkg-deb -f "$deb" Version), not $version"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
# libc6 stands for what dpkg-shlibdeps adds; the other two are named by hand.
for dependency in libc6 ca-certificates fonts-dejavu-core; do
  [[ ", $depends," == *", $dependency "* || ", $depends," == *", $dependency,"* ]] ||
    fail "Depends lacks $dependency"
done

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
printed=$("$unpacked/usr/bin/upo-fetch" --version)
[ "$printed" = "upo-fetch $version" ] || fail "the packaged upo-fetch prints \"$printed\""
grep -qx 'Exec=requestupo' "$unpacked/usr/share/applications/requestupo.desktop" ||
  fail "the desktop entry does not start requestupo"
gzip -t "$unpacked/usr/share/man/man1/upo-fetch.1.gz" || fail "the man page is not gzipped"
grep -qx 'Exec=requestupo-archive' "$unpacked/usr/share/applications/requestupo-archive.desktop" ||
  fail "the archive's desktop entry does not start requestupo-archive"
grep -qx 'Name=Archiwum UPO' "$unpacked/usr/share/applications/requestupo-archive.desktop" ||
  fail "the archive's desktop entry is not named Archiwum UPO"
printed=$("$unpacked/usr/bin/upo-archive" --version)
[ "$printed" = "upo-archive $version" ] || fail "the packaged upo-archive prints \"$printed\""
# The refresh timer ships disabled: nothing in the package enables it.
grep -qx 'ExecStart=/usr/bin/upo-archive refresh' "$unpacked/usr/lib/systemd/user/upo-archive-refresh.service" ||
  fail "the refresh service does not run upo-archive refresh"
grep -qx 'OnUnitActiveSec=15min' "$unpacked/usr/lib/systemd/user/upo-archive-refresh.timer" ||
  fail "the refresh timer does not run every 15 minutes"
dpkg-deb -e "$deb" "$unpacked/DEBIAN"
! grep -rqs 'systemctl' "$unpacked/DEBIAN" || fail "a maintainer script enables a unit"

((failures == 0)) || exit 1
echo "package holds the expected files, dependencies and version $version"
