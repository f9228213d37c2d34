# Unit tests of Create/Dock.
set(ROOM_SOURCES
  CreatePlacementPanelTests.cpp
  CreateSelectionOverlayTests.cpp
  CreateSoundChainPanelTests.cpp
  CreateSoundMappingPanelTests.cpp
  CreateTopologyPanelTests.cpp
  CreateTutorialOverlayTests.cpp
  DockLayoutTests.cpp
  DockViewStateTests.cpp
  SoundChainBloomHandlesTests.cpp
  SoundChainLayoutTests.cpp
  SoundChainLiveFeedTests.cpp
  SoundChainPaintingTests.cpp
  TourCardLayoutTests.cpp
)
