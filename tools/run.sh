#!/usr/bin/env bash
# Sets up the machine, builds the plug-in in Release, installs the VST3 into
# ~/.vst3 and runs it on a short example signal through the command-line host.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
BUILD_DIR="${BUILD_DIR:-build}"
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release
cmake --build "$BUILD_DIR" -j "$(nproc)" --target Marivolute_VST3 Marivolute_Standalone MarivoluteAssetPack marivolute-host
bash tools/run-example.sh "$BUILD_DIR"
