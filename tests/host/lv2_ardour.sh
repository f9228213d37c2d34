#!/usr/bin/env bash
# The LV2 in a headless DAW session (Debian's ardour, ardour7-lua): values set
# through the DAW's controls for its LV2 parameters, saved, and every one of
# them (the engine too) in the plug-in's state after reopening; the reopened
# session's bounce through the LV2 matches marivolute-host's render of the
# VST3 on the same input at the session's block size within -60 dB, from 1 s
# on (before that the delay lines still hold what the session played before
# the bounce).
# usage: tests/host/lv2_ardour.sh <Marivolute.lv2> <lv2_probe> <marivolute-host> <Marivolute.vst3>
# Exits 77 (a skip for CTest) when ardour7-lua is not installed.
set -euo pipefail
bundle="$(cd "$1" && pwd)"
probe="$2" host="$3" vst3="$4"
here="$(cd "$(dirname "$0")" && pwd)"
command -v ardour7-lua >/dev/null 2>&1 || { echo "ardour7-lua not installed: skipped"; exit 77; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache" TMPDIR="$work"
# The bundle and the asset pack beside it, as tools/run.sh installs them.
mkdir -p "$HOME/.lv2"
cp -RL "$bundle" "$HOME/.lv2/"
export LV2_PATH="$HOME/.lv2"

export DAW_HELPERS="$here/daw_helpers.lua" SESSION_DIR="$work/session" OUT_DIR="$work"
PHASE=create timeout 300 ardour7-lua "$here/lv2_ardour.lua"
PHASE=check timeout 300 ardour7-lua "$here/lv2_ardour.lua" | tee "$work/check.txt"

# The plug-in's state in the reopened session: every value as it was given.
id="$(grep -o '<Processor id="[0-9]*" name="Marivolute"[^>]*type="lv2"' "$SESSION_DIR/reopened.ardour" | sed 's/^<Processor id="\([0-9]*\)".*/\1/')"
dir="$(sed -n "/<Processor id=\"$id\"/,/<\/Processor>/s/.*<lv2 [^>]*state-dir=\"\([^\"]*\)\".*/\1/p" "$SESSION_DIR/reopened.ardour")"
"$probe" state-values "$SESSION_DIR/plugins/$id/$dir/state.ttl" > "$work/values.txt"
failures=0
for want in engineColor=2 rate=2.5 depth=0 offset=45 width=1.5 color=0.3 hq=1 mix=0.7 outputTrim=-3; do
  got="$(sed -n "s/^${want%%=*}=//p" "$work/values.txt")"
  if awk -v a="$got" -v b="${want#*=}" 'BEGIN { d = a - b; exit !(a != "" && d < 1e-4 && d > -1e-4) }'; then
    echo "ok: reopened, ${want%%=*} is ${want#*=}"
  else
    echo "FAILED: reopened, ${want%%=*} is ${got:-missing}, was given ${want#*=}"; failures=$((failures + 1))
  fi
done
[ "$failures" = 0 ] || exit 1

block="$(sed -n 's/^block \([0-9]*\)$/\1/p' "$work/check.txt")"
mapfile -t dry < "$work/dry.txt"
mapfile -t wet < "$work/wet.txt"
"$probe" join "${dry[0]}" "${dry[1]}" "$work/dry.wav"
"$probe" join "${wet[0]}" "${wet[1]}" "$work/wet.wav"
# The values the bounce played with (HQ off again), each in its normalised form.
source "$(dirname "$0")/norm.sh"
# The DAW's bounce is compensated for the plug-in's latency; the host tool's
# render is not, so it is compared the latency it reports later.
"$host" render "$vst3" --in "$work/dry.wav" --block "$block" --out "$work/vst3.wav" \
  --set engineColor=2 --set rate="$(rate_norm 2.5)" --set depth=norm:0 --set offset="$(norm 45 0 180 1)" \
  --set width="$(norm 1.5 0 2 1)" --set color="$(norm 0.3 0 1 1)" --set hq=norm:0 \
  --set mix="$(norm 0.7 0 1 1)" --set outputTrim="$(norm -3 -12 12 1)" > "$work/render.txt"
lag="$(sed -n 's/^latency: *\([0-9]*\) samples.*/\1/p' "$work/render.txt")"
"$probe" compare "$work/vst3.wav" "$work/wet.wav" --limit -60 --from 1 --lag "${lag:-0}"
