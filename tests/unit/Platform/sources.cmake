# Unit tests of Platform.
set(ROOM_SOURCES
  CrashMarkerTests.cpp
  PlatformTests.cpp
)
