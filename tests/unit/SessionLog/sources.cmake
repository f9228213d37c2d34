# Unit tests of SessionLog.
set(ROOM_SOURCES
  SessionLogTests.cpp
)
