# Tests of Source/Create/Workspace.
set(ROOM_SOURCES
  CardUtilitiesTests.cpp
  CoreArtworkTests.cpp
  CoresPageTests.cpp
  CreateEnginePanelTests.cpp
  EngineProfileTests.cpp
  LibraryCardsTests.cpp
  LibraryListsTests.cpp
  PaintingKitTests.cpp
  PanelSurfaceTests.cpp
  WorkspaceGridTests.cpp
)
