#!/usr/bin/env bash
# The compile-alone launcher's key, on a small tree of its own: a file is
# compiled again exactly when a file it reads changes, a file that loses an
# include fails, and an include from outside the tree is preprocessed once
# for every file that reads it.
#
#   compile_alone_key.sh LAUNCHER COMPILER
set -uo pipefail
launcher="$1" compiler="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
src="$work/clone" build="$work/clone/build"
mkdir -p "$src/Source/Util" "$build" "$work/bin"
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

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Checks one file; prints what the compiler was asked (the log's new lines).
check() {
  : >"$work/calls"
  bash "$launcher" "$record" "$state" "$src" "$build" "$work/bin/cc" -I"$src/Source" -std=c++17 \
    -MD -MT "$build/$1.o" -MF "$build/$1.o.d" -fsyntax-only -o "$build/$1.o" -c "$src/Source/Util/$1" \
    >"$work/out" 2>&1
  status=$?
  sort "$work/calls" | uniq -c | awk '{ printf "%s=%s ", $2, $1 }'
  return "$status"
}

calls="$(check Gain.cpp)" || fail "a file that includes what it uses fails: $(cat "$work/out")"
[ "$calls" = "compile=1 preprocess=1 " ] || fail "first check: want one compile and one include preprocessed, got '$calls'"
grep -q "Source/Util/Gain.h" "$build/Gain.cpp.o.d" || fail "the depfile does not list the header the file reads"

calls="$(check Other.cpp)" || fail "Other.cpp fails"
[ "$calls" = "compile=1 " ] || fail "an include another file preprocessed is keyed again: '$calls'"

calls="$(check Gain.cpp)" || fail "second check fails"
[ -z "$calls" ] || fail "an unchanged file is compiled again: '$calls'"

# A clone elsewhere with the same record reuses the verdicts.
bash "$launcher" --write "$record" "$state" <(printf 'Source/Util/Gain.cpp\nSource/Util/Other.cpp\n') >/dev/null \
  || fail "the record is not written"
[ "$(wc -l <"$record")" = 2 ] || fail "the record holds $(wc -l <"$record") lines, not 2"
mv "$src" "$work/moved"
src="$work/elsewhere" build="$work/elsewhere/build" record="$work/elsewhere/passed.txt" state="$work/elsewhere/build/verdicts"
cp -r "$work/moved" "$src"
rm -rf "$build"
mkdir -p "$build"
calls="$(check Gain.cpp)" || fail "the moved clone fails"
[ "$calls" = "preprocess=1 " ] || fail "a clone elsewhere does not reuse the record: '$calls'"

# A change to a header the file reads compiles it again.
echo "// a comment" >>"$src/Source/Util/Gain.h"
calls="$(check Gain.cpp)" || fail "a header with a comment added fails"
[ "$calls" = "compile=1 " ] || fail "a changed header does not compile the file again: '$calls'"

# A file that no longer includes what it uses fails, though it passed before.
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
