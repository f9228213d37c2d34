#!/usr/bin/env bash
# The compile-alone check from end to end, on a small CMake project that uses
# the real cmake/CompileAlone.cmake: a library built in one batch passes the
# check and the check writes its record; then a file loses an include it
# needs. The batch still builds (the file before it brings the header in),
# but the check's target fails, as the test command's step does in CI, even
# though the record holds the key the file passed with, and the record keeps
# no key for the failing text.
#
#   compile_alone_project.sh SOURCE_ROOT CMAKE COMPILER
set -uo pipefail
root="$1" cmake="$2" compiler="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
project="$work/project"
mkdir -p "$project/cmake" "$project/src"
cp "$root/cmake/CompileAlone.cmake" "$root/cmake/CompileAloneLauncher.sh" "$root/cmake/CompileAloneInputs.awk" "$project/cmake/"
: >"$project/cmake/compile-alone-passed.txt"
cat >"$project/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.22)
project(alone LANGUAGES CXX)
# Stands in for the embedded resources' target, which the check waits for.
add_custom_target(MarivoluteBinaryData)
add_library(batched STATIC src/A.cpp src/B.cpp)
set_target_properties(batched PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
include(cmake/CompileAlone.cmake)
marivolute_compile_alone_check(batched)
EOF
cat >"$project/src/A.cpp" <<'EOF'
#include <vector>
int firstOf (const std::vector<int>& v) { return v.empty() ? 0 : v.front(); }
EOF
cat >"$project/src/B.cpp" <<'EOF'
#include <vector>
int lastOf (const std::vector<int>& v) { return v.empty() ? 0 : v.back(); }
EOF

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
build() { "$cmake" --build "$work/build" --target "$1" >"$work/out" 2>&1; }

"$cmake" "${generator[@]}" -S "$project" -B "$work/build" -DCMAKE_CXX_COMPILER="$compiler" >"$work/out" 2>&1 \
  || { cat "$work/out"; exit 1; }
build batched || fail "the library does not build: $(cat "$work/out")"
build marivolute_compile_alone || fail "the check fails on files that include what they use: $(cat "$work/out")"
record="$project/cmake/compile-alone-passed.txt"
[ "$(cut -d' ' -f2 "$record" | tr '\n' ' ')" = "src/A.cpp src/B.cpp " ] \
  || fail "the record does not hold both files: $(cat "$record")"
cp "$record" "$work/passed"

sed -i '/#include <vector>/d' "$project/src/B.cpp"
build batched || fail "the batch no longer builds, so this shows nothing: $(cat "$work/out")"
if build marivolute_compile_alone; then
  fail "the check passes a file that no longer includes what it uses"
else
  grep -q "B.cpp" "$work/out" || fail "the failure does not name B.cpp: $(cat "$work/out")"
fi
cmp -s "$record" "$work/passed" || fail "a failed check rewrote the record"
# And again from a new build folder, as a fresh clone in CI runs it.
"$cmake" "${generator[@]}" -S "$project" -B "$work/fresh" -DCMAKE_CXX_COMPILER="$compiler" >/dev/null 2>&1
if "$cmake" --build "$work/fresh" --target marivolute_compile_alone >/dev/null 2>&1; then
  fail "a fresh build folder passes the file that lost its include"
fi

[ "$failures" = 0 ] && echo "compile-alone project: all checks passed"
exit "$failures"
