#!/usr/bin/env bash
# Sets up the machine, builds the plug-in in Release, installs the VST3 into
# ~/.vst3 and the LV2 into ~/.lv2 (each with the asset pack beside it) and
# runs both on a short example signal: the VST3 through the command-line
# host, the LV2 through the tests' small LV2 host.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
BUILD_DIR="${BUILD_DIR:-build}"
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release
cmake --build "$BUILD_DIR" -j "$(nproc)" --target Marivolute_VST3 Marivolute_LV2 Marivolute_Standalone \
  MarivoluteAssetPack marivolute-host lv2_probe
bash tools/run-example.sh "$BUILD_DIR"

# The LV2 bundle goes into ~/.lv2 through a temporary name, so an interrupted
# copy never leaves a broken bundle where hosts look; the asset pack goes
# inside it, where the plug-in finds it beside its module.
ARTEFACTS="$BUILD_DIR/Marivolute_artefacts/Release"
DEST="$HOME/.lv2/Marivolute.lv2"
mkdir -p "$HOME/.lv2"
rm -rf "$DEST.installing"
cp -R "$ARTEFACTS/LV2/Marivolute.lv2" "$DEST.installing"
rm -rf "$DEST.installing/MarivoluteAssets-2.0.53"
if [[ -f "$ARTEFACTS/VST3/MarivoluteAssets-2.0.53/manifest.json" ]]; then
  cp -R "$ARTEFACTS/VST3/MarivoluteAssets-2.0.53" "$DEST.installing/"
fi
rm -rf "$DEST"
mv "$DEST.installing" "$DEST"
echo "installed: $DEST"

# The same example through the installed LV2, found where hosts look for it.
# (lv2apply cannot load JUCE 7.0.5's LV2 plug-ins: lv2_probe is a small host
# that offers what they need.)
"$BUILD_DIR/tests/lv2_probe" sine example-input.wav --seconds 3 --rate 48000
"$BUILD_DIR/tests/lv2_probe" render "$DEST" example-input.wav example-output-lv2.wav --block 512
echo "rendered: example-output-lv2.wav (the installed LV2)"
