#!/usr/bin/env bash
# Sets up the machine, builds the plug-in in Release, installs the VST3 into
# ~/.vst3 (with the asset pack beside it) and the LV2 into ~/.lv2 (the pack
# inside) and runs both on a short example signal: the VST3 through the
# command-line host, the LV2 through lilv's lv2apply.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
BUILD_DIR="${BUILD_DIR:-build}"
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release
cmake --build "$BUILD_DIR" -j "$(nproc)" --target Marivolute_VST3 Marivolute_LV2 Marivolute_Standalone \
  MarivoluteAssetPack Marivolute_LV2_AssetPack marivolute-host lv2_probe
bash tools/run-example.sh "$BUILD_DIR"

# The LV2 bundle goes into ~/.lv2 through a temporary name, so an interrupted
# copy never leaves a broken bundle where hosts look; it holds the asset pack.
ARTEFACTS="$BUILD_DIR/Marivolute_artefacts/Release"
DEST="$HOME/.lv2/Marivolute.lv2"
mkdir -p "$HOME/.lv2"
rm -rf "$DEST.installing"
cp -r "$ARTEFACTS/LV2/Marivolute.lv2" "$DEST.installing"
rm -rf "$DEST"
mv "$DEST.installing" "$DEST"
echo "installed: $DEST"

# The same example through the installed LV2, found where hosts look for it,
# by lilv's lv2apply (its controls by symbol: -c rate 2 -c depth 80 ...).
"$BUILD_DIR/tests/lv2_probe" sine example-input.wav --seconds 3 --rate 48000
LV2_PATH="$HOME/.lv2" lv2apply -i example-input.wav -o example-output-lv2.wav https://dorvan-dsp.example/plugins/marivolute
echo "rendered: example-output-lv2.wav (the installed LV2)"
