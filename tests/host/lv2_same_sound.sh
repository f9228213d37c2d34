#!/usr/bin/env bash
# One processor behind both formats: the same input and values, given as LV2
# parameters (patch:Set) to the LV2 and as host values to the VST3, give the
# same output at the same block size, within -60 dB.
# usage: tests/host/lv2_same_sound.sh <Marivolute.lv2> <lv2_probe> <marivolute-host> <Marivolute.vst3>
set -euo pipefail
bundle="$1" probe="$2" host="$3" vst3="$4"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" TMPDIR="$work"
mkdir -p "$HOME"

"$probe" sine "$work/in.wav" --seconds 2 --rate 48000 >/dev/null
# The third engine, 2.5 Hz, depth 80 %, width 1.5, mix 70 %.
"$probe" render "$bundle" "$work/in.wav" "$work/lv2.wav" --block 512 \
  --set engineColor=2 --set rate=2.5 --set depth=0.8 --set width=1.5 --set mix=0.7
# LV2 parameters reach the plug-in with the audio (patch messages on its
# control port), as a VST3 host's automation does: the VST3 gets the values
# as automation at 0 s, each in its normalised form (marivolute-host reads a
# text as the faceplate shows the tuned value).
source "$(dirname "$0")/norm.sh"
"$host" render "$vst3" --in "$work/in.wav" --block 512 --out "$work/vst3.wav" \
  --automate 0:engineColor=norm:0.5 --automate 0:rate="$(rate_norm 2.5)" \
  --automate 0:depth="$(norm 0.8 0 1 0.7)" --automate 0:width="$(norm 1.5 0 2 1)" \
  --automate 0:mix="$(norm 0.7 0 1 1)" >/dev/null
"$probe" compare "$work/vst3.wav" "$work/lv2.wav" --limit -60
