#!/usr/bin/env bash
# The reference LV2 tools on the built bundle: lv2ls finds it with LV2_PATH
# set to its folder alone; lv2info describes stereo in and out, the latency
# and enabled ports and the seven presets; its TTL declares the nine
# parameters. A 2 s sine at the defaults, run one frame per call as lv2apply
# runs, matches the VST3 rendered by marivolute-host at block size 1 within
# -60 dB. lv2apply itself (lilv 0.24) refuses JUCE 7.0.5's LV2 plug-ins: it
# runs only audio and control ports and offers no options feature, while the
# wrapper has atom ports for its parameters and needs the maximum block size;
# lv2_probe runs the frames instead.
# usage: tests/host/lv2_lilv.sh <Marivolute.lv2> <lv2_probe> <marivolute-host> <Marivolute.vst3>
# Exits 77 (a skip for CTest) when the tools (Debian's lilv-utils) are missing.
# Each check counts on its own: no set -e.
set -uo pipefail
bundle="$(cd "$1" && pwd)"
probe="$2"
host="$3"
vst3="$4"
for tool in lv2ls lv2info; do
  command -v "$tool" >/dev/null 2>&1 || { echo "$tool not installed (lilv-utils): skipped"; exit 77; }
done
uri="https://dorvan-dsp.example/plugins/marivolute"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" TMPDIR="$work"
mkdir -p "$HOME"
export LV2_PATH="$(dirname "$bundle")"

failures=0
check() { # check <what> <condition result 0/1>
  if [ "$2" = 0 ]; then echo "ok: $1"; else echo "FAILED: $1"; failures=$((failures + 1)); fi
}

listed="$(lv2ls)"
[ "$listed" = "$uri" ]; check "lv2ls lists <$uri> alone (got: $listed)" $?

lv2info "$uri" > "$work/info.txt" || { echo "lv2info failed"; exit 1; }
count_ports() { # the ports of a kind: direction and type
  awk -v dir="$1" -v type="$2" '
    /^\tPort [0-9]+:/ { if (d && t) n++; d = 0; t = 0; next }
    index($0, "lv2core#" dir) { d = 1 }
    index($0, type) { t = 1 }
    END { if (d && t) n++; print n + 0 }' "$work/info.txt"
}
ins="$(count_ports InputPort lv2core#AudioPort)"
outs="$(count_ports OutputPort lv2core#AudioPort)"
[ "$ins" = 2 ] && [ "$outs" = 2 ]; check "lv2info: 2 audio inputs, 2 audio outputs (got $ins, $outs)" $?
latency="$(count_ports OutputPort lv2core#ControlPort)"
grep -q "lv2core#reportsLatency" "$work/info.txt"; check "lv2info: a latency port ($latency control outputs)" $?
grep -q "lv2core#enabled" "$work/info.txt"; check "lv2info: the host's bypass is the enabled port" $?
presets="$(awk '/^\tPresets:/ { on = 1; next } on && /^\t +[^ ]/ { n++; next } on { on = 0 } END { print n + 0 }' "$work/info.txt")"
[ "$presets" = 7 ]; check "lv2info: seven presets (got $presets)" $?

# The parameters are LV2 parameters (patch:writable), which lv2info does not
# list: the TTL names them, with their ranges and the engine's names.
dsp="$bundle/dsp.ttl"
params="$(grep -c "a lv2:Parameter" "$dsp")"
[ "$params" = 9 ]; check "dsp.ttl declares nine parameters (got $params)" $?
for label in Rate Depth Offset Width Color "Engine Color" HQ Mix "Output Trim"; do
  grep -q "rdfs:label \"$label\"" "$dsp"; check "parameter \"$label\"" $?
done
# The engine is an enumeration of its names, each with the value hosts send
# for it: its index (the parameter runs from 0 to 4).
index=0
for engine in Green Blue Red Purple Black; do
  grep -A1 "rdfs:label \"$engine\"" "$dsp" | grep -q "rdf:value $index ;"; check "engine $engine is choice $index" $?
  index=$((index + 1))
done
writable="$(awk '/patch:writable/ { on = 1 } on && /plug:/ { n++ } on && /;$/ && !/patch:writable/ { on = 0 } END { print n + 0 }' "$dsp")"
[ "$writable" = 9 ]; check "all nine are writable by the host (got $writable)" $?

"$probe" sine "$work/in.wav" --seconds 2 --rate 48000 >/dev/null || exit 2
"$probe" render "$bundle" "$work/in.wav" "$work/lv2.wav" --block 1 >/dev/null; check "the LV2 renders one frame per call" $?
"$host" render "$vst3" --in "$work/in.wav" --block 1 --out "$work/vst3.wav" > "$work/host.txt" || exit 2
"$probe" compare "$work/vst3.wav" "$work/lv2.wav" --limit -60; check "one frame per call matches the VST3 at block size 1" $?

echo "$failures failed"
[ "$failures" = 0 ]
