# Unit tests of Presets.
set(ROOM_SOURCES
  PresetManagerTests.cpp
)
