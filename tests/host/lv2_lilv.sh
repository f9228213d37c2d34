#!/usr/bin/env bash
# The reference LV2 tools on the built bundle, as a Linux musician meets it:
# lv2ls finds it; lv2info shows the nine parameters as control ports with
# their ranges (their units are in the description: lilv's lv2info prints
# none for any plug-in), the class, the maker's real addresses, the latency
# and enabled ports and the seven presets; lv2_validate finds no error;
# lv2apply renders with the ports' symbols and matches the VST3 rendered by
# marivolute-host with the same values at the same block size (lv2apply runs
# one frame a call) within -60 dB; lv2bench times it; and a copy of the
# bundle made with cp -r is whole (no link inside) and plays.
# usage: tests/host/lv2_lilv.sh <Marivolute.lv2> <lv2_probe> <marivolute-host> <Marivolute.vst3>
# Exits 77 (a skip for CTest) when the tools (Debian's lilv-utils, lv2-dev) are missing.
# Each check counts on its own: no set -e.
set -uo pipefail
bundle="$(cd "$1" && pwd)"
probe="$2"
host="$3"
vst3="$4"
for tool in lv2ls lv2info lv2apply lv2bench lv2_validate; do
  command -v "$tool" >/dev/null 2>&1 || { echo "$tool not installed (lilv-utils, lv2-dev): skipped"; exit 77; }
done
uri="https://dorvan-dsp.example/plugins/marivolute"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" TMPDIR="$work"
mkdir -p "$HOME"
# The bundle's folder alone, then the system's specifications (for the classes' names).
export LV2_PATH="$(dirname "$bundle")"

failures=0
check() { # check <what> <condition result 0/1>
  if [ "$2" = 0 ]; then echo "ok: $1"; else echo "FAILED: $1"; failures=$((failures + 1)); fi
}

listed="$(lv2ls)"
[ "$listed" = "$uri" ]; check "lv2ls lists <$uri> alone (got: $listed)" $?

LV2_PATH="$LV2_PATH:/usr/lib/lv2" lv2info "$uri" > "$work/info.txt" || { echo "lv2info failed"; exit 1; }
# One line per port: direction, type, symbol, minimum, maximum, default.
awk '
  function flush() { if (symbol != "") print dir, type, symbol, min, max, def; symbol = ""; dir = ""; type = ""; min = "-"; max = "-"; def = "-" }
  /^\tPort [0-9]+:/ { flush(); next }
  /lv2core#InputPort/ { dir = "in" } /lv2core#OutputPort/ { dir = "out" }
  /lv2core#ControlPort/ { type = "control" } /lv2core#AudioPort/ { type = "audio" } /atom#AtomPort/ { type = "atom" }
  /^\t\tSymbol:/ { symbol = $2 } /^\t\tMinimum:/ { min = $2 } /^\t\tMaximum:/ { max = $2 } /^\t\tDefault:/ { def = $2 }
  END { flush() }' "$work/info.txt" > "$work/ports.txt"
cat "$work/ports.txt"
in_audio="$(grep -c '^in audio ' "$work/ports.txt")"; out_audio="$(grep -c '^out audio ' "$work/ports.txt")"
[ "$in_audio" = 2 ] && [ "$out_audio" = 2 ]; check "lv2info: 2 audio inputs, 2 audio outputs (got $in_audio, $out_audio)" $?
for want in "rate 0.005000 20.000000" "depth 0.000000 100.000000" "offset 0.000000 180.000000" \
            "width 0.000000 200.000000" "color 0.000000 100.000000" "engine_color 0.000000 4.000000" \
            "hq 0.000000 1.000000" "mix 0.000000 100.000000" "output_trim -12.000000 12.000000"; do
  grep -q "^in control ${want} " "$work/ports.txt"; check "lv2info: control port ${want%% *} from ${want#* }" $?
done
parameters="$(grep -c -E '^in control (rate|depth|offset|width|color|engine_color|hq|mix|output_trim) ' "$work/ports.txt")"
[ "$parameters" = 9 ]; check "lv2info: nine parameter control ports (got $parameters)" $?
class="$(sed -n 's/^[[:space:]]*Class:[[:space:]]*//p' "$work/info.txt" | head -1)"
[ "$class" = "Chorus Plugin" ]; check "lv2info: the class is $class" $?
grep -q "Author Email: *mailto:.*@" "$work/info.txt" && grep -q "Author Homepage: *https://" "$work/info.txt"
check "lv2info: the maker's e-mail and homepage are addresses, not files" $?
grep -q "reported by port" "$work/info.txt"; check "lv2info: the latency is reported by a port" $?
grep -q "lv2core#enabled" "$work/info.txt"; check "lv2info: the host's bypass is the enabled port" $?
presets="$(awk '/^\tPresets:/ { on = 1; next } on && /^\t +[^ ]/ { n++; next } on { on = 0 } END { print n + 0 }' "$work/info.txt")"
[ "$presets" = 7 ]; check "lv2info: seven presets (got $presets)" $?
# The units hosts show beside the values: lilv's lv2info prints none.
dsp="$bundle/dsp.ttl"
for want in "rate:units:hz" "depth:units:pc" "offset:units:degree" "width:units:pc" "color:units:pc" "mix:units:pc" "output_trim:units:db"; do
  awk -v sym="${want%%:*}" -v unit="${want#*:}" '
    index($0, "lv2:symbol \"" sym "\"") { on = 1 } on && index($0, "units:unit " unit) { found = 1 } on && /^\t\]/ { on = 0 }
    END { exit !found }' "$dsp"
  check "the description gives ${want%%:*} in ${want#*:}" $?
done
grep -q "pprop:logarithmic" "$dsp"; check "the rate travels in octaves (logarithmic)" $?

validation="$(cd "$bundle" && lv2_validate manifest.ttl dsp.ttl ui.ttl presets.ttl 2>&1 | tail -1)"
echo "$validation" | grep -q "^Found 0 errors"; check "lv2_validate: $validation" $?

# lv2apply with the ports' symbols, beside the VST3 with the same values.
"$probe" sine "$work/in.wav" --seconds 2 --rate 48000 >/dev/null || exit 2
lv2apply -i "$work/in.wav" -o "$work/lv2apply.wav" -c rate 2 -c depth 80 -c engine_color 2 "$uri"
check "lv2apply renders with rate, depth and engine_color" $?
"$host" render "$vst3" --in "$work/in.wav" --block 1 --set rate=2 --set depth=80 --set engineColor=2 --out "$work/vst3.wav" >/dev/null || exit 2
difference="$("$probe" compare "$work/vst3.wav" "$work/lv2apply.wav" --limit -60)"
check "lv2apply matches marivolute-host at block size 1: $difference" $?

figure="$(lv2bench -b 512 "$uri" 2>/dev/null | tail -1)"
echo "$figure" | grep -q -E "^[0-9.]+ $uri\$"; check "lv2bench times it: $figure" $?

# A copy made with cp -r holds every file itself and plays from where it lies.
mkdir -p "$work/copy"
cp -r "$bundle" "$work/copy/"
links="$(find "$work/copy" -type l | wc -l)"
[ "$links" = 0 ]; check "cp -r copies the bundle whole ($links links inside)" $?
if [ -f "$bundle/MarivoluteAssets-2.0.53/manifest.json" ]; then
  cmp -s "$bundle/MarivoluteAssets-2.0.53/manifest.json" "$work/copy/Marivolute.lv2/MarivoluteAssets-2.0.53/manifest.json"
  check "the copy holds the asset pack" $?
fi
LV2_PATH="$work/copy" lv2apply -i "$work/in.wav" -o "$work/copy.wav" -c rate 2 -c depth 80 -c engine_color 2 "$uri" \
  && "$probe" compare "$work/lv2apply.wav" "$work/copy.wav" --exact >/dev/null
check "the copy plays as the bundle does" $?

echo "$failures failed"
[ "$failures" = 0 ]
