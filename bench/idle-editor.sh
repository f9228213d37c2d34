#!/usr/bin/env bash
# The CPU an idle editor costs: the built VST3's editor opened on a virtual
# display by marivolute-host, no audio, nothing touched. After WARM seconds
# the process's user and system ticks (from /proc) are read over SPAN
# seconds; the X server's own ticks are given beside them, since drawing a
# repaint costs there too. One line per scale and HQ state.
#
#   bench/idle-editor.sh [BUILD_DIR] [WARM=20] [SPAN=10]
set -euo pipefail
build=${1:-build}
warm=${2:-20}
span=${3:-10}
host="$build/tools/host/marivolute-host"
bundle="$build/Marivolute_artefacts/Release/VST3/Marivolute.vst3"
hz=$(getconf CLK_TCK)
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" HOME="$work/home" TMPDIR="$work/tmp"
mkdir -p "$XDG_CONFIG_HOME" "$HOME" "$TMPDIR"

printf '%-6s %-4s %14s %14s %12s\n' scale hq "plug-in ticks" "X server ticks" "% of a core"
for scale in 1.0 1.5; do
  for hq in 0 1; do
    display=":$((90 + RANDOM % 500))"
    Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
    xpid=$!
    sleep 1
    DISPLAY=$display MARIVOLUTE_QA_SCALE=$scale "$host" editor "$bundle" --png "$work/e.png" \
      --ms $(( (warm + span + 5) * 1000 )) --set "hq=$hq" >/dev/null 2>&1 &
    pid=$!
    sleep "$warm"
    a=$(ticks $pid); xa=$(ticks $xpid)
    sleep "$span"
    b=$(ticks $pid); xb=$(ticks $xpid)
    wait $pid || true
    kill $xpid 2>/dev/null; wait $xpid 2>/dev/null || true
    d=$((b - a)); xd=$((xb - xa))
    printf '%-6s %-4s %14d %14d %12s\n' "$scale" "$hq" "$d" "$xd" \
      "$(awk -v d="$d" -v hz="$hz" -v s="$span" 'BEGIN { printf "%.1f", 100 * d / (hz * s) }')"
  done
done
