# Tests of Source/Create/Workspace.
set(ROOM_SOURCES
  CardHoverTests.cpp
  CardUtilitiesTests.cpp
  CoreArtworkTests.cpp
  CoresPageTests.cpp
  CreateEnginePanelTests.cpp
  CreateEnginePanelTourTests.cpp
  EngineProfileTests.cpp
  LibraryCardsTests.cpp
  LibraryListsTests.cpp
  LibraryPagesTests.cpp
  PaintingKitTests.cpp
  PanelSurfaceTests.cpp
  WorkspaceGridTests.cpp
)
