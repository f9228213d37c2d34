#!/usr/bin/env bash
# The CPU an idle editor costs: the built VST3's editor opened on a virtual
# display by marivolute-host, no audio, nothing touched. After WARM seconds
# the process's user and system ticks (from /proc) are read over SPAN
# seconds; the X server's own ticks are given beside them, since drawing a
# repaint costs there too. One line per scale and HQ state, with how many
# rounds of timers each JUCE timer thread posted to the message thread a
# second (the host's and the plug-in's: each JUCE copy runs its own; read as
# writes to the message queue) and how often the host's message thread woke.
# With CPU given, the host runs pinned to that one CPU (taskset): on this
# virtual machine a wake that crosses CPUs costs more than one that does not,
# so an unpinned figure follows the machine's load more than the host's work.
#
#   bench/idle-editor.sh [BUILD_DIR] [WARM=20] [SPAN=10] [CPU]
set -euo pipefail
build=${1:-build}
warm=${2:-20}
span=${3:-10}
cpu=${4:-}
host="$build/tools/host/marivolute-host"
bundle="$build/Marivolute_artefacts/Release/VST3/Marivolute.vst3"
hz=$(getconf CLK_TCK)
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
# "rounds of timer thread 1, of timer thread 2, message-thread wakes" so far
wakes() {
  local t out=""
  for t in /proc/$1/task/*; do
    [ "$(cat "$t/comm" 2>/dev/null)" = "JUCE Timer" ] && out="$out $(awk '/^syscw/ { print $2 }' "$t/io" 2>/dev/null)"
  done
  echo "$out $(awk '/^voluntary/ { print $2 }' "/proc/$1/task/$1/status")"
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" HOME="$work/home" TMPDIR="$work/tmp"
mkdir -p "$XDG_CONFIG_HOME" "$HOME" "$TMPDIR"

printf '%-6s %-4s %14s %14s %12s  %s\n' scale hq "plug-in ticks" "X server ticks" "% of a core" "timer rounds/s, message-thread wakes/s"
for scale in 1.0 1.5; do
  for hq in 0 1; do
    display=":$((90 + RANDOM % 500))"
    Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
    xpid=$!
    sleep 1
    DISPLAY=$display MARIVOLUTE_QA_SCALE=$scale ${cpu:+taskset -c "$cpu"} "$host" editor "$bundle" --png "$work/e.png" \
      --ms $(( (warm + span + 5) * 1000 )) --set "hq=$hq" >/dev/null 2>&1 &
    pid=$!
    sleep "$warm"
    a=$(ticks $pid); xa=$(ticks $xpid); wa=$(wakes $pid)
    sleep "$span"
    b=$(ticks $pid); xb=$(ticks $xpid); wb=$(wakes $pid)
    wait $pid || true
    kill $xpid 2>/dev/null; wait $xpid 2>/dev/null || true
    d=$((b - a)); xd=$((xb - xa))
    printf '%-6s %-4s %14d %14d %12s  %s\n' "$scale" "$hq" "$d" "$xd" \
      "$(awk -v d="$d" -v hz="$hz" -v s="$span" 'BEGIN { printf "%.1f", 100 * d / (hz * s) }')" \
      "$(echo "$wa $wb" | awk -v s="$span" '{ n = NF / 2; for (i = 1; i <= n; ++i) printf "%s%.0f", (i > 1 ? " / " : ""), ($(i + n) - $i) / s }')"
  done
done
