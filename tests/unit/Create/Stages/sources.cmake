# Tests of Source/Create/Stages.
set(ROOM_SOURCES
  ModuleGlyphsTests.cpp
  ModulePictureRoutingTests.cpp
  StageLivePictureTests.cpp
  StagePictureKitTests.cpp
  StageVisualTests.cpp
)
