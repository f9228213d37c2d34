#!/usr/bin/env bash
# The compiler launcher of the compile-alone check (cmake/CompileAlone.cmake).
#
#   CompileAloneLauncher.sh RECORD STATE SOURCE_ROOT BUILD_ROOT <compiler command>
#
# A file is checked by compiling it alone (-fsyntax-only), which costs the
# parse of every header it reads. The verdict depends only on the compiler,
# its flags and the text of the files it reads, so the launcher keys the file
# on a hash of those, with the clone's and the build folder's paths taken
# out. CompileAloneInputs.awk lists the files of ours it may read (every
# #include followed, whatever #if surrounds it) and the includes it takes
# from elsewhere (JUCE, the system, the libraries); each of those is keyed by
# its preprocessed text under the same flags, computed once per build folder
# and shared by every file that includes it. That costs a few hundredths of
# the preprocessing of every file on its own, which an include the list
# cannot follow (a macro) still falls back to. A key that RECORD (committed)
# or STATE (this build folder) lists passed before; any other file is
# compiled, and only a success is written down. A file that loses an include
# changes its text, so it is compiled again and fails.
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

# The include folders of ours, in the compiler's order, and the flags that
# preprocess without writing a depfile.
dirs="" probe=() depfile="" deptarget=""
i=0
while [ "$i" -lt "${#preprocess[@]}" ]; do
  arg="${preprocess[$i]}"
  case "$arg" in
    -MT) deptarget="${preprocess[$((i + 1))]}"; i=$((i + 2)); continue ;;
    -MF) depfile="${preprocess[$((i + 1))]}"; i=$((i + 2)); continue ;;
    -MD|-MMD) i=$((i + 1)); continue ;;
    -I?*|-iquote?*)
      dir="${arg#-I}"; dir="${dir#-iquote}"
      case "$dir" in "$src_root"/*|"$build_root"/*) dirs="$dirs${dirs:+:}$dir" ;; esac ;;
  esac
  probe+=("$arg")
  i=$((i + 1))
done

# The keys of the includes from elsewhere under these flags live in one
# folder, a file each named by the include's spelling, so that a known one
# costs no process: a file reads dozens of them.
includes_dir="$state/includes/$(printf '%s\n' "${flags[@]}" | "${normalise[@]}" | sha256sum | cut -d' ' -f1)"

# Sets included_key to the key of an include from elsewhere: its preprocessed
# text under these flags, kept for the next file that includes it.
system_key() {
  local cache="$includes_dir/${1//\//%}"
  if [ ! -s "$cache" ]; then
    mkdir -p "$includes_dir"
    if ! printf '#include %s\n' "$1" | "${probe[@]}" -E -x c++ - 2>/dev/null | "${normalise[@]}" \
        | sha256sum | cut -d' ' -f1 >"$cache.$$"; then
      rm -f "$cache.$$"
      return 1
    fi
    mv -f "$cache.$$" "$cache"
  fi
  read -r included_key <"$cache"
}

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
inputs="$(awk -v dirs="$dirs" -f "$here/CompileAloneInputs.awk" "$source")" || inputs="M"
key=""
if ! grep -qx M <<<"$inputs"; then
  mapfile -t ours < <(sed -n 's/^F //p' <<<"$inputs" | LC_ALL=C sort -u)
  key="$({
    "${command[0]}" --version | head -n 1
    printf '%s\n' "${flags[@]}" | "${normalise[@]}"
    sha256sum "${ours[@]}" | "${normalise[@]}"
    while IFS= read -r name; do
      system_key "$name" || exit 1
      printf '%s %s\n' "$name" "$included_key"
    done < <(sed -n 's/^S //p' <<<"$inputs" | LC_ALL=C sort -u)
  } | sha256sum | cut -d' ' -f1; exit "${PIPESTATUS[0]}")" || key=""
  # The build reruns this file when a file of ours it reads changes.
  if [ -n "$key" ] && [ -n "$depfile" ] && [ -n "$deptarget" ]; then
    { printf '%s:' "$deptarget"; printf ' \\\n  %s' "${ours[@]// /\\ }"; printf '\n'; } >"$depfile"
  fi
fi
if [ -z "$key" ]; then
  # Preprocessing also writes the depfile, so that the build reruns this
  # file when a header it reads changes.
  key="$({
    "${command[0]}" --version | head -n 1
    printf '%s\n' "${flags[@]}" | "${normalise[@]}"
    "${preprocess[@]}" -E "$source" | "${normalise[@]}"
  } | sha256sum | cut -d' ' -f1)" || key=""
fi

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
