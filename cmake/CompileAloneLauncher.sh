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

if [ "${1:-}" = "--write" ]; then
  record="$2" state="$3" list="$4"
  tmp="$(mktemp)"
  while IFS= read -r rel; do
    f="$state/${rel//\//%}.key"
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

# The check runs this for hundreds of files, and starting a process costs
# more than hashing a file's inputs, so what a shell can do without one it
# does here: a file whose key is known costs awk's walk and two hashes.

# REPLY: the text with the build folder's and the clone's paths taken out.
normalise() {
  REPLY="${1//"$build_root"/@BUILD@}"
  REPLY="${REPLY//"$src_root"/@SOURCE@}"
}
escape() { printf '%s' "$1" | sed 's/[][\.*^$|/]/\\&/g'; }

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
object_dir=.
case "$object" in */*) object_dir="${object%/*}" ;; esac
[ -d "$state" ] && [ -d "$object_dir" ] || mkdir -p "$state" "$object_dir"
entry="$state/${rel//\//%}.key"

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

printf -v flag_text '%s\n' "${flags[@]}"
normalise "$flag_text"
flag_text="$REPLY"

# The compiler's first line of --version, asked again only when the
# compiler is newer than the answer kept in the build folder.
version_file="$state/version.${command[0]//\//%}"
if [ ! -s "$version_file" ] || [ "${command[0]}" -nt "$version_file" ]; then
  "${command[0]}" --version | head -n 1 >"$version_file.$$" && mv -f "$version_file.$$" "$version_file"
fi
read -r version <"$version_file" || version=""

# Sets included_key to the key of an include from elsewhere: its preprocessed
# text under these flags, kept in includes_dir (one folder per set of flags,
# a file each named by the include's spelling) for the next file.
system_key() {
  local cache="$includes_dir/${1//\//%}"
  if [ ! -s "$cache" ]; then
    mkdir -p "$includes_dir"
    if ! printf '#include %s\n' "$1" | "${probe[@]}" -E -x c++ - 2>/dev/null \
        | sed -e "s/$(escape "$build_root")/@BUILD@/g" -e "s/$(escape "$src_root")/@SOURCE@/g" \
        | sha256sum | cut -d' ' -f1 >"$cache.$$"; then
      rm -f "$cache.$$"
      return 1
    fi
    mv -f "$cache.$$" "$cache"
  fi
  read -r included_key <"$cache"
}

here=.
case "${BASH_SOURCE[0]}" in */*) here="${BASH_SOURCE[0]%/*}" ;; esac
mapfile -t inputs < <(LC_ALL=C awk -v dirs="$dirs" -f "$here/CompileAloneInputs.awk" "$source" || echo M)
ours=() outside=() macro=0
for line in "${inputs[@]}"; do
  case "$line" in
    "F "*) ours+=("${line#F }") ;;
    "S "*) outside+=("${line#S }") ;;
    M) macro=1 ;;
  esac
done

key=""
if [ "$macro" = 0 ] && [ "${#ours[@]}" -gt 0 ]; then
  # One hash program for the flags (the name of includes_dir) and every file
  # of ours, in the order awk reached them.
  mapfile -t sums < <(sha256sum - "${ours[@]}" <<<"${flag_text%$'\n'}")
  if [ "${#sums[@]}" = $(( ${#ours[@]} + 1 )) ]; then
    includes_dir="$state/includes/${sums[0]%% *}"
    printf -v text '%s\n' "$version" "${flag_text%$'\n'}" "${sums[@]:1}"
    normalise "$text"
    text="$REPLY"
    ok=1
    for name in "${outside[@]}"; do
      system_key "$name" || { ok=0; break; }
      text+="$name $included_key"$'\n'
    done
    if [ "$ok" = 1 ]; then
      read -r key _ < <(sha256sum <<<"${text%$'\n'}")
    fi
  fi
  # The build reruns this file when a file of ours it reads changes.
  if [ -n "$key" ] && [ -n "$depfile" ] && [ -n "$deptarget" ]; then
    { printf '%s:' "$deptarget"; printf ' \\\n  %s' "${ours[@]// /\\ }"; printf '\n'; } >"$depfile"
  fi
fi
if [ -z "$key" ]; then
  # Preprocessing also writes the depfile, so that the build reruns this
  # file when a header it reads changes.
  key="$({
    printf '%s\n%s' "$version" "$flag_text"
    "${preprocess[@]}" -E "$source" | sed -e "s/$(escape "$build_root")/@BUILD@/g" -e "s/$(escape "$src_root")/@SOURCE@/g"
  } | sha256sum | cut -d' ' -f1)" || key=""
fi

# Whether a key is listed in a file of "KEY PATH" lines.
listed() {
  local text=""
  [ -f "$2" ] || return 1
  IFS= read -r -d '' text <"$2"
  [[ $'\n'"$text" == *$'\n'"$1 "* ]]
}

if [ -n "$key" ] && { listed "$key" "$record" || listed "$key" "$entry"; }; then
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
