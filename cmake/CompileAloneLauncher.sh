#!/usr/bin/env bash
# The compiler launcher of the compile-alone check (cmake/CompileAlone.cmake).
#
#   CompileAloneLauncher.sh RECORD STATE SOURCE_ROOT BUILD_ROOT <compiler command>
#
# A file is checked by compiling it alone (-fsyntax-only), which costs the
# parse of every header it reads. The verdict depends only on the compiler,
# its flags and the preprocessed text, so the launcher preprocesses the file
# (an eighth of the cost) and hashes that text, the flags and the compiler's
# version, with the clone's and the build folder's paths taken out. A key
# that RECORD (committed) or STATE (this build folder) lists passed before;
# any other file is compiled, and only a success is written down. A file
# that loses an include changes its preprocessed text, so it is compiled
# again and fails.
#
#   CompileAloneLauncher.sh --write RECORD STATE LIST
#
# rewrites RECORD with the keys of the files in LIST, once all have passed.
set -uo pipefail

# The line of the state file of a source path, one file per source.
state_file() { printf '%s/%s.key' "$1" "$(printf '%s' "$2" | tr '/' '%')"; }

if [ "${1:-}" = "--write" ]; then
  record="$2" state="$3" list="$4"
  tmp="$(mktemp)"
  while IFS= read -r rel; do
    f="$(state_file "$state" "$rel")"
    if [ ! -f "$f" ]; then
      echo "compile-alone: no verdict for $rel" >&2
      rm -f "$tmp"
      exit 1
    fi
    cat "$f" >>"$tmp"
  done < <(LC_ALL=C sort -u "$list")
  if ! cmp -s "$tmp" "$record"; then
    cp "$tmp" "$record"
    echo "compile-alone: $record updated; commit it so that a fresh clone skips the files checked here"
  fi
  rm -f "$tmp"
  exit 0
fi

record="$1" state="$2" src_root="$3" build_root="$4"
shift 4
command=("$@")

escape() { printf '%s' "$1" | sed 's/[][\.*^$|/]/\\&/g'; }
normalise=(sed -e "s/$(escape "$build_root")/@BUILD@/g" -e "s/$(escape "$src_root")/@SOURCE@/g")

# The command without its output, depfile target, source and -fsyntax-only:
# what preprocesses the file, and what its key holds of the flags.
source="" object=""
preprocess=() flags=()
i=0
while [ "$i" -lt "${#command[@]}" ]; do
  arg="${command[$i]}"
  case "$arg" in
    -o) object="${command[$((i + 1))]}"; i=$((i + 2)); continue ;;
    -c) source="${command[$((i + 1))]}"; i=$((i + 2)); continue ;;
    -MT|-MF) preprocess+=("$arg" "${command[$((i + 1))]}"); i=$((i + 2)); continue ;;
    -fsyntax-only) i=$((i + 1)); continue ;;
  esac
  preprocess+=("$arg")
  flags+=("$arg")
  i=$((i + 1))
done
if [ -z "$source" ] || [ -z "$object" ]; then
  echo "compile-alone: no -c SOURCE -o OBJECT in: ${command[*]}" >&2
  exit 2
fi
rel="${source#"$src_root"/}"
mkdir -p "$state" "$(dirname "$object")"
entry="$(state_file "$state" "$rel")"

# Preprocessing also writes the depfile, so that the build reruns this file
# when a header it reads changes.
key="$({
  "${command[0]}" --version | head -n 1
  printf '%s\n' "${flags[@]}" | "${normalise[@]}"
  "${preprocess[@]}" -E "$source" | "${normalise[@]}"
} | sha256sum | cut -d' ' -f1)" || key=""

if [ -n "$key" ] && { grep -q "^$key " "$record" 2>/dev/null || grep -q "^$key " "$entry" 2>/dev/null; }; then
  printf '%s %s\n' "$key" "$rel" >"$entry"
  : >"$object"
  exit 0
fi

rm -f "$entry" "$object"
"${command[@]}" || exit $?
if [ -n "$key" ]; then
  printf '%s %s\n' "$key" "$rel" >"$entry"
fi
: >"$object"
