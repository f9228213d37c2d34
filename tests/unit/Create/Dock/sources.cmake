# Unit tests of Create/Dock.
set(ROOM_SOURCES
  CreateSelectionOverlayTests.cpp
  CreateSoundChainPanelTests.cpp
  CreateTutorialOverlayTests.cpp
  DockLayoutTests.cpp
  DockViewStateTests.cpp
  SoundChainBloomHandlesTests.cpp
  SoundChainLayoutTests.cpp
  SoundChainLiveFeedTests.cpp
  SoundChainPaintingTests.cpp
  TourCardLayoutTests.cpp
)
