#!/usr/bin/env bash
# Installs the built Marivolute.vst3 (and its asset pack) into ~/.vst3 and renders three seconds of
# a generated stereo test signal through the installed bundle with
# marivolute-host. Builds nothing: run the build first.
#
# usage: tools/run-example.sh [build-dir] [output.wav]
#   build-dir   default: build
#   output.wav  default: example-output.wav in the current folder
# SIGNAL (sine[:hz], noise or impulse; default sine:440) picks the test signal.
set -euo pipefail

BUILD_DIR="${1:-build}"
OUTPUT="${2:-example-output.wav}"
SIGNAL="${SIGNAL:-sine:440}"

HOST="$BUILD_DIR/tools/host/marivolute-host"
if [[ ! -x "$HOST" ]]; then
  echo "run-example: $HOST not found; build the project into $BUILD_DIR first" >&2
  exit 1
fi

BUNDLE=""
for config in Release RelWithDebInfo Debug MinSizeRel; do
  candidate="$BUILD_DIR/Marivolute_artefacts/$config/VST3/Marivolute.vst3"
  if [[ -d "$candidate" ]]; then
    BUNDLE="$candidate"
    break
  fi
done
if [[ -z "$BUNDLE" ]]; then
  echo "run-example: no Marivolute.vst3 under $BUILD_DIR/Marivolute_artefacts; build it first" >&2
  exit 1
fi

# Copy through a temporary name so an interrupted copy never leaves a broken
# bundle where hosts look for it.
DEST_DIR="$HOME/.vst3"
mkdir -p "$DEST_DIR"
rm -rf "$DEST_DIR/Marivolute.vst3.installing"
cp -R "$BUNDLE" "$DEST_DIR/Marivolute.vst3.installing"
rm -rf "$DEST_DIR/Marivolute.vst3"
mv "$DEST_DIR/Marivolute.vst3.installing" "$DEST_DIR/Marivolute.vst3"
echo "installed: $DEST_DIR/Marivolute.vst3"

# The factory art pack goes beside the bundle, where the plug-in looks first.
PACK="$(dirname "$BUNDLE")/MarivoluteAssets-2.0.53"
if [[ -f "$PACK/manifest.json" ]]; then
  rm -rf "$DEST_DIR/MarivoluteAssets-2.0.53.installing"
  cp -R "$PACK" "$DEST_DIR/MarivoluteAssets-2.0.53.installing"
  rm -rf "$DEST_DIR/MarivoluteAssets-2.0.53"
  mv "$DEST_DIR/MarivoluteAssets-2.0.53.installing" "$DEST_DIR/MarivoluteAssets-2.0.53"
  echo "installed: $DEST_DIR/MarivoluteAssets-2.0.53"
fi

"$HOST" render "$DEST_DIR/Marivolute.vst3" \
  --signal "$SIGNAL" --seconds 3 --rate 48000 --block 512 \
  --out "$OUTPUT"
