#!/usr/bin/env bash
# Runs a command as on a machine with other point releases of some header
# packages, without installing them: Debian's packages of the versions named
# are fetched with apt-get download, and in a private mount namespace a copy
# of /usr/include with their headers in place of the installed ones, and a
# copy of dpkg's database naming those versions, stand at /usr/include and
# /var/lib/dpkg. The compiler reads the new headers and dpkg answers with the
# new versions; the machine outside the namespace does not change. Only
# headers are swapped: libraries stay the installed ones, so it serves
# compile checks and builds, not a test of the new libraries. Needs root.
#
#   tools/point-release-shell.sh PACKAGE=VERSION... -- COMMAND [ARG...]
#
# For example, the compile-alone step in a fresh clone, as on a machine
# that took glibc's and libpng's newer point releases:
#   tools/point-release-shell.sh libc6-dev=2.36-9+deb12u15 libpng-dev=1.6.39-2+deb12u6 -- \
#     cmake --build build -j 2 --target marivolute_compile_alone
set -euo pipefail
specs=()
while [ "$#" -gt 0 ] && [ "$1" != "--" ]; do
  specs+=("$1")
  shift
done
[ "$#" -gt 1 ] && [ "${#specs[@]}" -gt 0 ] || { sed -n '12,13p' "$0" >&2; exit 2; }
shift

work="$(mktemp -d /tmp/point-release.XXXXXX)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/debs" "$work/unpacked" "$work/dpkg/info"
(cd "$work/debs" && apt-get download "${specs[@]}" >/dev/null 2>&1) \
  || { echo "point-release-shell: apt-get download ${specs[*]} failed (apt-get update first?)" >&2; exit 1; }

cp -a /usr/include "$work/include"
cp /var/lib/dpkg/status "$work/dpkg/status"
for spec in "${specs[@]}"; do
  name="${spec%%=*}" version="${spec#*=}"
  deb="$(ls "$work/debs/${name}_"*.deb)"
  list=""
  for candidate in /var/lib/dpkg/info/"$name".list /var/lib/dpkg/info/"$name":*.list; do
    [ -f "$candidate" ] && list="$candidate" && break
  done
  [ -n "$list" ] || { echo "point-release-shell: $name is not installed" >&2; exit 1; }
  # The installed version's headers leave, the new version's come in.
  grep '^/usr/include/' "$list" | while IFS= read -r path; do
    [ -d "$path" ] || rm -f "$work/include/${path#/usr/include/}"
  done
  dpkg-deb -x "$deb" "$work/unpacked/$name"
  [ ! -d "$work/unpacked/$name/usr/include" ] || cp -a "$work/unpacked/$name/usr/include/." "$work/include/"
  dpkg-deb -c "$deb" | awk '{ print $6 }' | sed -e 's|^\./$|/.|' -e 's|^\.||' -e 's|/$||' >"$work/dpkg/info/${list##*/}"
  awk -v RS= -v ORS='\n\n' -v name="$name" -v version="$version" '
    $0 ~ "^Package: " name "\n" { sub(/\nVersion: [^\n]*/, "\nVersion: " version) }
    { print }' "$work/dpkg/status" >"$work/dpkg/status.new"
  mv "$work/dpkg/status.new" "$work/dpkg/status"
  echo "point-release-shell: $name $(dpkg-query -W -f='${Version}' "$name") -> $version" >&2
done

# The namespace's mounts: the new headers, and dpkg's database with the new
# status and file lists over the installed ones.
unshare -m --propagation private bash -c '
  set -e
  work="$1"; shift
  mount --bind "$work/include" /usr/include
  mount --bind "$work/dpkg/status" /var/lib/dpkg/status
  for list in "$work"/dpkg/info/*.list; do
    mount --bind "$list" "/var/lib/dpkg/info/${list##*/}"
  done
  exec "$@"' point-release-shell "$work" "$@"
