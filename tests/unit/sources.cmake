# Unit tests: the test main, shared support and tests not yet in a room.
set(ROOM_SOURCES
  BareXDisplay.cpp
  SmallVolumes.cpp
  TestSupport.cpp
  test_main.cpp
)
