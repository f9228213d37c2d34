#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT="$(pwd)"
bash tools/setup.sh
BUILD_DIR="${BUILD_DIR:-build}"
JOBS="${JOBS:-$(nproc)}"
# A new build folder uses Ninja: make starts a process of cmake's own for
# every file's progress line, and on a small machine starting processes is
# a good part of what a build costs. A folder made before keeps its generator.
configure() {
  local dir="$1"; shift
  local generator=()
  if [ ! -f "$dir/CMakeCache.txt" ] && command -v ninja >/dev/null 2>&1; then
    generator=(-G Ninja)
  fi
  cmake "${generator[@]}" -B "$dir" "$@"
}
configure "$BUILD_DIR" -S . -DCMAKE_BUILD_TYPE=Release
cmake --build "$BUILD_DIR" -j "$JOBS"
# Every source file compiles on its own, without the precompiled headers and
# the unity batches the build above leans on (cmake/CompileAlone.cmake). A
# file whose text and that of our headers it reads, flags, compiler and the
# packages and versions of its outside includes passed before, as the
# committed record cmake/compile-alone-passed.txt lists, is not compiled
# again; a full pass rewrites the record.
cmake --build "$BUILD_DIR" -j "$JOBS" --target marivolute_compile_alone
# The sanitizer builds embed the resources this build generated from the same
# sources, rather than compiling and running the generator under a sanitizer.
RESOURCES="$(cd "$BUILD_DIR" && pwd)/marivolute_resources"

# The unit tests that read untrusted text, write documents and run the cores,
# and the editor's theme preload closed while its thread is held and the
# processor destroyed after it, under AddressSanitizer with
# UndefinedBehaviorSanitizer, in a build of their own at -O1 that compiles
# only the test files they live in. The crash-marker tests raise real
# signals: ASan must let them through. The PNG and JPEG readers jump out of
# libpng and libjpeg on damaged bytes, and the asset log appends beside the
# session logs: they run here too.
ASAN_FILTER_PATTERNS=(
  'Untrusted*'
  'AnalyzerTest.*'
  'AnalyzerShowing.*'
  'DockReveal.*'
  'LoopTurns.*'
  'SetupLayout.*'
  'SetupCards.*'
  'SetupPagesTest.AFixButton*'
  'SetupPagesTest.MoreRows*'
  'SetupPagesTest.OddPanelSizes*'
  'AssetPreviewPagesTest.AFramedArtTile*'
  'AtomicFile*'
  'DefaultsFiles*'
  'DefaultsDocumentReaders*'
  'ProcessorDefaults*'
  'PresetTest*'
  'CoreAssignmentParser*'
  'ProcessorTest*'
  'EngineDocument*'
  'EngineRecords*'
  'EngineLibrary*'
  'AssetSets*'
  'SessionLog*'
  'CrashMarker*'
  'DspNonFiniteInput*'
  'FastFormCores*'
  'FastFormSine*'
  'RealFft*'
  'Limiter.*'
  'SincRead.*'
  'SingleTapRingCore.*'
  'DefaultCoresCommon*'
  'FacelessCoreCommon*'
  'RepositoryTest*'
  'BackpanelTest*'
  'ArtStoreTest*'
  'PackedImage*'
  'ThemePreload*'
  'EditorTest.TheFirstPaintPreloads*'
  'EditorTest.ClosingDuringThePreload*'
  'EditorTest.ASwitchAfterThePreload*'
  'SoundChainModel*'
  'SoundChainPanelTest.BadInput*'
  'SignedExchange.*'
  'UserCoreRecipe*'
  'LaneRecipeJson*'
  'CreateSessionFaceplate.ANumberThatIsNotFinite*'
  'EditorTest.TextWithoutANumber*'
  'EditorGeometry*'
  'CreateStyleBadInput*'
  'CreateIconCache*'
  'CreateIconDrawing*'
  'SelectionOverlay*'
  'SelectionPick*'
  'LibraryPagesTest.PickingAUserCoreWritesTheSuspendedLaneFromACopy'
  'StageLiveViews.Damaged*'
  'StageVisualDispatch.SmallAreas*'
  'ModuleTuningGraph.*'
  'ModulePartImages*'
  'StagePictureKit*'
  'ValueTextPanelTest.APickerWhosePanelIsGone*'
  'AppearancePanelTest.AResultAfterThePanelIsGone*'
  'AppearancePanelTest.ALateChooserResult*'
  'AppearancePanelTest.AChosenPngIsReadOff*'
  'AppearancePanelTest.APanelClosedDuring*'
  'AssetImportWorkerTest.*'
  'PictureJobQueue.*'
  'PictureCancellation.*'
  'PngEncoder.*'
  'LegacyPictures.*'
  'CoreArtwork.FloodFill*'
  'CoreArtwork.ContentBounds*'
  'PanelSurface.AnEmptyOrAbsurd*'
  'PanelSurface.Hash*'
  'CreateHosting.*'
  'CreateHostLayout*'
  'CreateOptionsMenu*'
  'AssetPreviewRoles*'
  'SlotCoreChoiceTest.TheSessionGetsCopiesOfCachedRecipes'
  'SlotCoreChoiceTest.APickWhileInspecting*'
  'CoreDetailPanelTest.DragsWhilePickingGiveTheSessionCopies'
  'CoreDetailPanelTest.InertDrags*'
  'CoreDetailPainting.Damaged*'
  'TuningDragMapping.*'
  'CoreDetailLayout.*'
  'LfoNode*'
  'MacroLfoGeometry*'
  'MacroLfoPreview.BadInput*'
  'CoreStagePicture.TinyAndHuge*'
  'CoreStagePicture.MissingStage*'
  'TuningCards.EveryForm*'
  'PngRegion*'
  'CompactFrameSheetDecode*'
  'PreviewFramesTest*'
  'UserImageDecodesTest*'
  'CustomSkinArtTest*'
  'JpegImage*'
  'JpegOrientation*'
  'PngChunkFilter*'
  'ImageHeader*'
  'UserAssetStore*'
  'CreateSessionLibrary.DamagedPictures*'
  'AssetLog.*'
  'AppendToFile.*'
  'JsonText.*'
  'UserDocuments.*'
  'UserCores.ScansOpen*'
  'UserCores.RecipesOfMore*'
  'StateFuzz.*'
  'ProcessorTest.NonFiniteHostStateValues*'
)
ASAN_FILTER="$(IFS=:; echo "${ASAN_FILTER_PATTERNS[*]}")"
# The value text panel closing its open colour picker needs a real call-out
# box, so a display; so do the workspace's asset dialogs and its export round trip.
ASAN_DISPLAY_FILTER_PATTERNS=(
  'ValueTextPanelTest.ThePanelClosesItsCallOutBox*'
  'WorkspaceSignedExchange.*'
  'AssetSheetGridForm.*'
  'WorkspacePanelTest.ASheetTooLargeOrDamaged*'
  'CreateEnginePanelTest.ARefreshEntered*'
  'WorkspacePanelTest.PicturesAreReadOff*'
  'WorkspacePanelTest.APanelClosedDuring*'
  'WorkspacePanelTest.ACorePanelIsReadOff*'
  'WorkspacePanelTest.FourPanelsClosedInTurn*'
  'CreateHostingWindows.*'
  'CreateHostingInAHostWindow.*'
  '*DetachedWindowAfterASave.*'
  'MacroLfoHandlersTest.*'
  'WindowNotices.*'
)
ASAN_DISPLAY_FILTER="$(IFS=:; echo "${ASAN_DISPLAY_FILTER_PATTERNS[*]}")"
ASAN_BUILD_DIR="${ASAN_BUILD_DIR:-build-asan}"
configure "$ASAN_BUILD_DIR" -S . -DCMAKE_BUILD_TYPE=Sanitized -DMARIVOLUTE_SANITIZE=address -DMARIVOLUTE_BUILD_BENCH=OFF -DMARIVOLUTE_BUILD_ASSET_PACK=OFF \
    -DMARIVOLUTE_PREBUILT_RESOURCES="$RESOURCES"
cmake --build "$ASAN_BUILD_DIR" -j "$JOBS" --target marivolute_asan_tests marivolute_lv2_tests
ASAN_TESTS="$ASAN_BUILD_DIR/tests/marivolute_asan_tests"
export ASAN_OPTIONS=handle_segv=0:handle_sigbus=0:handle_sigfpe=0:detect_leaks=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# The sanitized program holds only some test files: it must hold every test
# the filters pick from the whole unit-test program (in any order).
list_tests() {
  "$1" --gtest_list_tests --gtest_filter="$2" | awk '/^[^ ]/ { suite = $1 } /^  / { print suite $1 }' | sort
}
for filter in "$ASAN_FILTER" "$ASAN_DISPLAY_FILTER"; do
  whole="$(list_tests "$BUILD_DIR/tests/marivolute_unit_tests" "$filter")"
  sanitized="$(list_tests "$ASAN_TESTS" "$filter")"
  if [ "$whole" != "$sanitized" ]; then
    echo "test.sh: marivolute_asan_tests lacks tests its filter picks; add their files to it in tests/CMakeLists.txt:" >&2
    diff <(echo "$whole") <(echo "$sanitized") >&2 || true
    exit 1
  fi
done
# Each sanitized program runs as JOBS shards side by side (tools/run-shards.sh).
bash tools/run-shards.sh "$JOBS" "$ASAN_TESTS" --gtest_brief=1 --gtest_filter="$ASAN_FILTER"
xvfb-run -a bash tools/run-shards.sh "$JOBS" "$ASAN_TESTS" --gtest_brief=1 --gtest_filter="$ASAN_DISPLAY_FILTER"
# The LV2 layer reads what hosts hand it (states, options, events): all of its
# tests run sanitized too.
"$ASAN_BUILD_DIR/tests/marivolute_lv2_tests" --gtest_brief=1
unset ASAN_OPTIONS UBSAN_OPTIONS

cd "$BUILD_DIR"
# Tests that open windows or menus need a display; one virtual display serves all.
# Most tests spend their time waiting on timers, workers and the virtual
# display rather than computing, so twice as many run as there are cores.
CTEST_JOBS="${CTEST_JOBS:-$((JOBS * 2))}"
xvfb-run -a -s "-screen 0 1600x1200x24" ctest --output-on-failure -j "$CTEST_JOBS" --timeout 900

# Engine and quality automation racing state, preset and program loads, and
# the editor's theme loaders with their teardown, again under
# ThreadSanitizer: its own build folder, only the plug-in's library and the
# one small test program that needs it, at -O1.
TSAN_DIR="${TSAN_BUILD_DIR:-$ROOT/build-tsan}"
configure "$TSAN_DIR" -S "$ROOT" -DCMAKE_BUILD_TYPE=Sanitized -DMARIVOLUTE_SANITIZE=thread -DMARIVOLUTE_BUILD_BENCH=OFF -DMARIVOLUTE_BUILD_ASSET_PACK=OFF \
    -DMARIVOLUTE_PREBUILT_RESOURCES="$RESOURCES"
cmake --build "$TSAN_DIR" -j "$JOBS" --target marivolute_race_tests
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" xvfb-run -a bash "$ROOT/tools/run-shards.sh" "$JOBS" "$TSAN_DIR/tests/marivolute_race_tests" --gtest_brief=1
