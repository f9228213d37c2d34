# Tests of Source/Create/Stages.
set(ROOM_SOURCES
  CoreDetailPaintingTests.cpp
  CoreStageGraphsTests.cpp
  MacroLfoEditorTests.cpp
  MacroLfoHandlersTests.cpp
  ModuleGlyphsTests.cpp
  ModulePictureRoutingTests.cpp
  MotionGuardTests.cpp
  StageDetailPaintersTests.cpp
  StageLivePictureTests.cpp
  StagePictureKitTests.cpp
  StageVisualTests.cpp
)
