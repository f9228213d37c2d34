# Unit tests of Platform.
set(ROOM_SOURCES
  CrashMarkerTests.cpp
  PageMemoryTests.cpp
  PlatformTests.cpp
  WindowNoticesTests.cpp
)
