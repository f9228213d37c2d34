#!/usr/bin/env bash
# The compiler launcher of the compile-alone check (cmake/CompileAlone.cmake).
#
#   CompileAloneLauncher.sh RECORD STATE SOURCE_ROOT BUILD_ROOT <compiler command>
#
# A file is checked by compiling it alone (-fsyntax-only), which costs the
# parse of every header it reads. The launcher keys the file on what decides
# that verdict, with the clone's and the build folder's paths taken out: the
# compiler, its flags, the text of every file of ours the file may read, and
# for each include it takes from elsewhere (JUCE, the system, the libraries)
# its name, the file it finds and the Debian package and version that
# installed that file. CompileAloneInputs.awk lists the files of ours (every
# #include followed, whatever #if surrounds it) and the includes from
# elsewhere; each of those is looked up once per build folder and set of
# flags, with the files of ours it reads in turn (their text joins the key).
#
# So a point release of a package that none of a file's own includes comes
# from (a new glibc under JUCE's headers, new kernel headers) keeps the key,
# while one of a package a file includes directly (libpng for a file that
# includes <png.h>, JUCE's for a file that includes a JUCE module) runs the
# file again. An include no package installed is keyed by its preprocessed
# text; an include the list cannot follow (a macro) falls back to the
# preprocessed text of the whole file. A key that RECORD (committed) or STATE
# (this build folder) lists passed before; any other file is compiled, and
# only a success is written down. A file that loses an include changes its
# text, so it is compiled again and fails.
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

# dpkg's database (DPKG_ADMINDIR, as dpkg itself reads it): which package
# installed a header, and its version. Without dpkg an include from elsewhere
# is keyed by its preprocessed text. What the build folder keeps of it is
# looked up again once the database changes.
dpkg_admin="${DPKG_ADMINDIR:-/var/lib/dpkg}"
dpkg_status="$dpkg_admin/status"
if [ ! -f "$dpkg_status" ] || ! command -v dpkg-query >/dev/null; then
  dpkg_status=""
fi
# Whether the kept answer in file $1 is missing or older than dpkg's database.
stale() {
  [ ! -s "$1" ] || { [ -n "$dpkg_status" ] && [ "$dpkg_status" -nt "$1" ]; }
}

# Sets REPLY to "PACKAGE VERSION" (several, for a file several installed) of
# the packages that installed the file $1; fails for a file no package did.
# The lists of installed files are read directly: dpkg-query -S takes ten
# times as long, for the same answer.
owner_of() {
  local path="$1" cache="$state/owners/${1//\//%}" list owners=() answer=""
  [ -n "$dpkg_status" ] || return 1
  if stale "$cache"; then
    mkdir -p "$state/owners"
    while IFS= read -r list; do
      list="${list##*/}"
      owners+=("${list%.list}")
    done < <(grep -lxF -e "$path" "$dpkg_admin"/info/*.list 2>/dev/null)
    if [ "${#owners[@]}" -gt 0 ]; then
      answer="$(dpkg-query -W -f='${binary:Package} ${Version}\n' "${owners[@]}" 2>/dev/null | LC_ALL=C sort | tr '\n' ' ')"
      answer="${answer% }"
    fi
    printf '%s\n' "${answer:--}" >"$cache.$$" && mv -f "$cache.$$" "$cache"
  fi
  read -r REPLY <"$cache"
  [ "$REPLY" != "-" ]
}

# Sets included_key to what the key holds of an include from elsewhere and
# through to the files of ours it reads in turn, kept in includes_dir (one
# folder per set of flags, a file each named by the include's spelling) for
# the next file: the file the compiler finds and the package and version
# that installed it; "absent" when the compiler finds none (an include under
# an #if for another platform); the hash of its preprocessed text when no
# package installed it.
outside_key() {
  local cache="$includes_dir/${1//\//%}" tree text_hash status=0 found="" line answer
  local -a read_ours=()
  if stale "$cache"; then
    mkdir -p "$includes_dir"
    tree="$cache.$$.tree"
    # -H lists every file read, one dot per level, on the error stream.
    text_hash="$(printf '#include %s\n' "$1" | "${probe[@]}" -E -H -x c++ - 2>"$tree" \
        | sed -e "s/$(escape "$build_root")/@BUILD@/g" -e "s/$(escape "$src_root")/@SOURCE@/g" \
        | sha256sum | cut -d' ' -f1)" || status=1
    while IFS= read -r line; do
      [[ "$line" =~ ^(\.+)\ (.+)$ ]] || continue
      if [ -z "$found" ] && [ "${BASH_REMATCH[1]}" = . ]; then
        found="${BASH_REMATCH[2]}"
      fi
      case "${BASH_REMATCH[2]}" in "$src_root"/*|"$build_root"/*) read_ours+=("${BASH_REMATCH[2]}") ;; esac
    done <"$tree"
    rm -f "$tree"
    if [ -z "$found" ]; then
      answer="absent"
    elif owner_of "$found"; then
      answer="$found $REPLY"
    elif [ "$status" = 0 ]; then
      answer="text $text_hash"
    else
      return 1
    fi
    { printf '%s\n' "$answer"; [ "${#read_ours[@]}" = 0 ] || printf '%s\n' "${read_ours[@]}" | LC_ALL=C sort -u; } >"$cache.$$" \
      && mv -f "$cache.$$" "$cache"
  fi
  { read -r included_key; mapfile -t read_ours; } <"$cache"
  through+=("${read_ours[@]}")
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
through=() deps=()
if [ "$macro" = 0 ] && [ "${#ours[@]}" -gt 0 ]; then
  # One hash program for the flags (the name of includes_dir) and every file
  # of ours, in the order awk reached them.
  mapfile -t sums < <(sha256sum - "${ours[@]}" <<<"${flag_text%$'\n'}")
  if [ "${#sums[@]}" = $(( ${#ours[@]} + 1 )) ]; then
    includes_dir="$state/includes/${sums[0]%% *}"
    printf -v text '%s\n' "$version" "${flag_text%$'\n'}" "${sums[@]:1}"
    ok=1
    for name in "${outside[@]}"; do
      outside_key "$name" || { ok=0; break; }
      text+="$name $included_key"$'\n'
    done
    # Files of ours that an include from elsewhere reads in turn (rare: a
    # generated header found through a library's include).
    if [ "$ok" = 1 ] && [ "${#through[@]}" -gt 0 ]; then
      mapfile -t through < <(printf '%s\n' "${through[@]}" | LC_ALL=C sort -u)
      mapfile -t sums < <(sha256sum "${through[@]}")
      [ "${#sums[@]}" = "${#through[@]}" ] || ok=0
      printf -v through_text '%s\n' "${sums[@]}"
      text+="$through_text"
    fi
    if [ "$ok" = 1 ]; then
      normalise "$text"
      read -r key _ < <(sha256sum <<<"${REPLY%$'\n'}")
    fi
  fi
  if [ -n "$key" ]; then
    deps=("${ours[@]}" "${through[@]}")
    [ -z "$dpkg_status" ] || deps+=("$dpkg_status")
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

# The build reruns this file when a file of ours it reads, or dpkg's
# database, changes: the depfile lists them (written after the compiler,
# which writes one of its own).
write_depfile() {
  if [ "${#deps[@]}" -gt 0 ] && [ -n "$depfile" ] && [ -n "$deptarget" ]; then
    { printf '%s:' "$deptarget"; printf ' \\\n  %s' "${deps[@]// /\\ }"; printf '\n'; } >"$depfile"
  fi
}

if [ -n "$key" ] && { listed "$key" "$record" || listed "$key" "$entry"; }; then
  printf '%s %s\n' "$key" "$rel" >"$entry"
  write_depfile
  : >"$object"
  exit 0
fi

rm -f "$entry" "$object"
"${command[@]}" || exit $?
if [ -n "$key" ]; then
  printf '%s %s\n' "$key" "$rel" >"$entry"
  write_depfile
fi
: >"$object"
