# Unit tests of Create/Dock.
set(ROOM_SOURCES
  CreateSoundChainPanelTests.cpp
  SoundChainBloomHandlesTests.cpp
  SoundChainLayoutTests.cpp
  SoundChainLiveFeedTests.cpp
  SoundChainPaintingTests.cpp
)
