#!/usr/bin/env bash
# Renders the five colours' faceplates at scales 0.5, 1.0 and 1.5 with two
# builds of marivolute-render, from the same asset pack, and compares each
# pair below the header (the faceplate: the header is not drawn from the
# asset pack and may change on its own): the mean absolute difference per
# colour channel, in 8-bit levels, must stay within MAX (default 1.0). The
# whole editor's figure is printed beside it. The renders stay in OUT for a
# look side by side.
#
# usage: bash tools/compare-faceplates.sh OLD_RENDER NEW_RENDER [OUT]
#   OLD_RENDER, NEW_RENDER   marivolute-render programs of the two builds
#   OUT                      folder for the renders (default: a new one in $TMPDIR)
# PACK=DIR picks the asset pack (default: the one NEW_RENDER's build generated).
set -euo pipefail

if [ "$#" -lt 2 ]; then
  sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'
  exit 2
fi
old="$1"; new="$2"
out="${3:-$(mktemp -d "${TMPDIR:-/tmp}/faceplates.XXXXXX")}"
max="${MAX:-1.0}"
header=56   # the header bar's height in the render, at every scale
pack="${PACK:-$(dirname "$(readlink -f "$new")")/../../Marivolute_artefacts/Release/VST3/MarivoluteAssets-2.0.53}"
mkdir -p "$out"

failed=0
for scale in 0.5 1.0 1.5; do
  for engine in 0 1 2 3 4; do
    name="e${engine}_s${scale}"
    "$old" editor --engine "$engine" --scale "$scale" --pack "$pack" --png "$out/${name}_old.png" >/dev/null
    "$new" editor --engine "$engine" --scale "$scale" --pack "$pack" --png "$out/${name}_new.png" >/dev/null
    printf '%-10s faceplate ' "$name"
    "$new" compare "$out/${name}_old.png" "$out/${name}_new.png" --max "$max" --from-row "$header" || failed=1
    printf '%-10s editor    ' ""
    "$new" compare "$out/${name}_old.png" "$out/${name}_new.png" --max 255 || true
  done
done
echo "renders in $out"
exit "$failed"
