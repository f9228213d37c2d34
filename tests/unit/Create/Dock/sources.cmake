# Unit tests of Create/Dock.
set(ROOM_SOURCES
  SoundChainBloomHandlesTests.cpp
  SoundChainLayoutTests.cpp
  SoundChainLiveFeedTests.cpp
)
