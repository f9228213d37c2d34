#!/usr/bin/env bash
# The compile-alone launcher's key, on a small tree of its own with a small
# dpkg database of its own: a file is compiled again exactly when a file of
# ours it reads changes or a package it includes from is another version; a
# point release of a package it reaches only through another's header is
# not a reason; a file that loses an include fails; and an include from
# outside the tree is looked up once for every file that reads it.
#
#   compile_alone_key.sh LAUNCHER COMPILER
set -uo pipefail
launcher="$1" compiler="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
src="$work/clone" build="$work/clone/build"
mkdir -p "$src/Source/Util" "$build" "$work/bin" "$work/sys" "$work/dpkg/info" "$work/dpkg/updates"
record="$src/passed.txt" state="$build/verdicts"
: >"$record"

# The compiler, through a wrapper that logs what it is asked to do.
cat >"$work/bin/cc" <<EOF
#!/usr/bin/env bash
for a in "\$@"; do
  case "\$a" in
    -E) echo preprocess >>"$work/calls"; exec "$compiler" "\$@" ;;
    --version) exec "$compiler" "\$@" ;;
  esac
done
echo compile >>"$work/calls"
exec "$compiler" "\$@"
EOF
chmod +x "$work/bin/cc"

# Headers from elsewhere, as packages install them: libfake-dev's header
# includes libdeep-dev's; loose.h belongs to no package.
export DPKG_ADMINDIR="$work/dpkg"
: >"$work/dpkg/diversions"
: >"$work/dpkg/statoverride"
printf '/.\n%s\n%s\n' "$work/sys" "$work/sys/fakeposix.h" >"$work/dpkg/info/libfake-dev.list"
printf '/.\n%s\n%s\n' "$work/sys" "$work/sys/fakedeep.h" >"$work/dpkg/info/libdeep-dev.list"
declare -A versions=([libfake-dev]=1.0-1 [libdeep-dev]=1.0-1)
# install PACKAGE VERSION: dpkg's status names that version from now on.
install() {
  local name
  versions[$1]="$2"
  for name in "${!versions[@]}"; do
    printf 'Package: %s\nStatus: install ok installed\nPriority: optional\nSection: libdevel\nMaintainer: Nobody <nobody@example.org>\nArchitecture: all\nVersion: %s\nDescription: a header\n\n' \
      "$name" "${versions[$name]}"
  done >"$work/dpkg/status.new"
  mv "$work/dpkg/status.new" "$work/dpkg/status"
}
install libfake-dev 1.0-1
cat >"$work/sys/fakeposix.h" <<'EOF'
#pragma once
#include <fakedeep.h>
inline int fakeOpen() { return 0; }
EOF
cat >"$work/sys/fakedeep.h" <<'EOF'
#pragma once
struct FakeCond { unsigned refs[2]; unsigned size[2]; };
EOF
echo 'inline int loose() { return 1; }' >"$work/sys/loose.h"

cat >"$src/Source/Util/Gain.h" <<'EOF'
#pragma once
#include <vector>
inline float gainOf (const std::vector<float>& v) { return v.empty() ? 0.0f : v.front(); }
EOF
cat >"$src/Source/Util/Gain.cpp" <<'EOF'
#include "Gain.h"
#include <vector>
float firstGain() { return gainOf (std::vector<float> { 1.0f }); }
EOF
cat >"$src/Source/Util/Other.cpp" <<'EOF'
#include <vector>
int sizeOf (const std::vector<int>& v) { return (int) v.size(); }
EOF
cat >"$src/Source/Util/Posix.cpp" <<'EOF'
#include <fakeposix.h>
int opened() { return fakeOpen(); }
EOF
cat >"$src/Source/Util/Loose.cpp" <<'EOF'
#include <loose.h>
#ifdef _WIN32
 #include <windows.h>
#endif
int looseOne() { return loose(); }
EOF
files=(Gain.cpp Other.cpp Posix.cpp Loose.cpp)

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Checks one file; prints what the compiler was asked (the log's new lines).
check() {
  : >"$work/calls"
  bash "$launcher" "$record" "$state" "$src" "$build" "$work/bin/cc" -I"$src/Source" -isystem "$work/sys" -std=c++17 \
    -MD -MT "$build/$1.o" -MF "$build/$1.o.d" -fsyntax-only -o "$build/$1.o" -c "$src/Source/Util/$1" \
    >"$work/out" 2>&1
  status=$?
  sort "$work/calls" | uniq -c | awk '{ printf "%s=%s ", $2, $1 }'
  return "$status"
}
# Checks every file; prints the files compiled, in order.
compiled() {
  local f calls ok
  for f in "${files[@]}"; do
    calls="$(check "$f")"
    ok=$?
    case "$calls" in *compile=*) printf '%s ' "$f" ;; esac
    [ "$ok" = 0 ] || printf '(%s failed) ' "$f"
  done
}
# A build folder of its own, as on another machine.
fresh_build() { rm -rf "$build"; mkdir -p "$build"; }

calls="$(check Gain.cpp)" || fail "a file that includes what it uses fails: $(cat "$work/out")"
[ "$calls" = "compile=1 preprocess=1 " ] || fail "first check: want one compile and one include looked up, got '$calls'"
grep -q "Source/Util/Gain.h" "$build/Gain.cpp.o.d" || fail "the depfile does not list the header the file reads"
grep -q "$work/dpkg/status" "$build/Gain.cpp.o.d" || fail "the depfile does not list dpkg's database"

calls="$(check Other.cpp)" || fail "Other.cpp fails"
[ "$calls" = "compile=1 " ] || fail "an include another file looked up is looked up again: '$calls'"

calls="$(check Gain.cpp)" || fail "second check fails"
[ -z "$calls" ] || fail "an unchanged file is compiled again: '$calls'"

got="$(compiled)"
[ "$got" = "Posix.cpp Loose.cpp " ] || fail "first pass: want Posix.cpp and Loose.cpp compiled, got '$got'"

# A clone elsewhere with the same record reuses the verdicts.
bash "$launcher" --write "$record" "$state" <(printf 'Source/Util/%s\n' "${files[@]}") >/dev/null \
  || fail "the record is not written"
[ "$(wc -l <"$record")" = 4 ] || fail "the record holds $(wc -l <"$record") lines, not 4"
mv "$src" "$work/moved"
src="$work/elsewhere" build="$work/elsewhere/build" record="$work/elsewhere/passed.txt" state="$work/elsewhere/build/verdicts"
cp -r "$work/moved" "$src"
fresh_build
calls="$(check Gain.cpp)" || fail "the moved clone fails"
[ "$calls" = "preprocess=1 " ] || fail "a clone elsewhere does not reuse the record: '$calls'"

# Point releases, each seen by a fresh build folder against the same record,
# as a newcomer's machine sees them. One of the package whose header a file
# includes only through another's header (its struct laid out anew): nothing
# is compiled. One of the package a file includes from: that file alone.
# A header no package installed, changed: the file that includes it.
fresh_build
install libdeep-dev 1.0-2
printf '#pragma once\nstruct FakeCond { unsigned size[2]; unsigned unused[2]; };\n' >"$work/sys/fakedeep.h"
got="$(compiled)"
[ -z "$got" ] || fail "a point release under another package's header compiles '$got'"
fresh_build
install libfake-dev 1.0-2
got="$(compiled)"
[ "$got" = "Posix.cpp " ] || fail "a point release of an included package: want Posix.cpp compiled, got '$got'"
echo 'inline int looser() { return 2; }' >>"$work/sys/loose.h"
fresh_build
got="$(compiled)"
[ "$got" = "Posix.cpp Loose.cpp " ] || fail "a changed header of no package: want Loose.cpp compiled again, got '$got'"
# A build folder looks packages up again once dpkg's database changes.
got="$(compiled)"
[ -z "$got" ] || fail "files that passed in this build folder are compiled again: '$got'"
sleep 1
install libfake-dev 1.0-3
got="$(compiled)"
[ "$got" = "Posix.cpp " ] || fail "a build folder misses a package installed after it looked: '$got'"
# A point release that takes away what a file uses fails that file.
sleep 1
install libfake-dev 1.0-4
printf '#pragma once\n#include <fakedeep.h>\n' >"$work/sys/fakeposix.h"
got="$(compiled)"
[ "$got" = "Posix.cpp (Posix.cpp failed) " ] || fail "a package that no longer declares what a file uses: '$got'"

# A change to a header the file reads compiles it again.
echo "// a comment" >>"$src/Source/Util/Gain.h"
calls="$(check Gain.cpp)" || fail "a header with a comment added fails"
[ "$calls" = "compile=1 " ] || fail "a changed header does not compile the file again: '$calls'"

# A file that no longer includes what it uses fails, though the record
# holds the key it passed with.
sed -i '/#include <vector>/d' "$src/Source/Util/Other.cpp"
if check Other.cpp >/dev/null; then
  fail "a file that no longer includes what it uses passes"
fi

# An include only the preprocessor can follow falls back to preprocessing it.
printf '#define HEADER <vector>\n#include HEADER\nint n (const std::vector<int>& v) { return (int) v.size(); }\n' \
  >"$src/Source/Util/Macro.cpp"
calls="$(check Macro.cpp)" || fail "a macro include fails"
[ "$calls" = "compile=1 preprocess=1 " ] || fail "a macro include is not preprocessed whole: '$calls'"

[ "$failures" = 0 ] && echo "compile-alone key: all checks passed"
exit "$failures"
