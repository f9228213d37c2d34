#!/usr/bin/env bash
# A headless DAW session drives the plug-in: engine change, then rate 0-100 ms
# later, on 32 instances; save, reopen; every value must read back as set.
# usage: tests/host/engine_then_rate.sh <Marivolute.vst3 bundle, or the module inside it>
# Exits 77 (a skip for CTest) when ardour7-lua is not installed.
set -euo pipefail
bundle="$1"
[ -f "$bundle" ] && bundle="$(dirname "$bundle")/../.."
bundle="$(cd "$bundle" && pwd)"
here="$(cd "$(dirname "$0")" && pwd)"
command -v ardour7-lua >/dev/null 2>&1 || { echo "ardour7-lua not installed: skipped"; exit 77; }
scanner=/usr/lib/ardour7/ardour-vst3-scanner
[ -x "$scanner" ] || { echo "$scanner missing: skipped"; exit 77; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache" TMPDIR="$work"
mkdir -p "$HOME/.vst3"
# The bundle and the asset folder beside it, as an install puts them.
cp -r "$bundle" "$HOME/.vst3/"
for assets in "$(dirname "$bundle")"/MarivoluteAssets-*; do
  [ -e "$assets" ] && cp -r "$assets" "$HOME/.vst3/"
done
# The DAW reads plug-ins from its scan cache, which its own scanner writes;
# it takes the cache only when it is newer than the module, to the second.
find "$HOME/.vst3" -name '*.so' -exec touch -d '-1 min' {} +
LD_LIBRARY_PATH=/usr/lib/ardour7 "$scanner" -q "$HOME/.vst3/$(basename "$bundle")"

export DAW_HELPERS="$here/daw_helpers.lua" SESSION_DIR="$work/session"
PHASE=create timeout 600 ardour7-lua "$here/engine_then_rate.lua"
PHASE=check timeout 600 ardour7-lua "$here/engine_then_rate.lua"
