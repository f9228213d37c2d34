# Unit tests of Platform.
set(ROOM_SOURCES
  CrashMarkerTests.cpp
  LoopTurnsTests.cpp
  PageMemoryTests.cpp
  PlatformTests.cpp
  Vst3SplitProcessorTests.cpp
  WindowNoticesTests.cpp
)
