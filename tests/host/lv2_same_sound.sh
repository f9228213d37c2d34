#!/usr/bin/env bash
# One processor behind both formats: the same input and values, set on the
# LV2's control ports in the faceplate's units before it plays and on the
# VST3's parameters as faceplate text, give the same output bit for bit at
# blocks of 1, 64 and 4096 frames.
# usage: tests/host/lv2_same_sound.sh <Marivolute.lv2> <lv2_probe> <marivolute-host> <Marivolute.vst3>
set -euo pipefail
bundle="$1" probe="$2" host="$3" vst3="$4"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" TMPDIR="$work"
mkdir -p "$HOME"

"$probe" sine "$work/in.wav" --seconds 2 --rate 48000 >/dev/null
# Every parameter away from its default: the third engine in high quality.
values=(engine_color=2 rate=2.5 depth=80 offset=45 width=150 color=30 hq=1 mix=70 output_trim=-3)
failures=0
for block in 1 64 4096; do
  lv2=() vst=()
  for v in "${values[@]}"; do
    lv2+=(--set "$v")
    symbol="${v%%=*}"
    # The VST3's ids are the symbols in camel case.
    id="$(echo "$symbol" | awk -F_ '{ printf "%s", $1; for (i = 2; i <= NF; i++) printf "%s", toupper(substr($i, 1, 1)) substr($i, 2) }')"
    vst+=(--set "$id=${v#*=}")
  done
  "$probe" render "$bundle" "$work/in.wav" "$work/lv2.wav" --block "$block" "${lv2[@]}" >/dev/null
  "$host" render "$vst3" --in "$work/in.wav" --block "$block" "${vst[@]}" --out "$work/vst3.wav" >/dev/null
  if result="$("$probe" compare "$work/vst3.wav" "$work/lv2.wav" --exact)"; then
    echo "ok: block $block: $result"
  else
    echo "FAILED: block $block: $result"; failures=$((failures + 1))
  fi
done
[ "$failures" = 0 ]
