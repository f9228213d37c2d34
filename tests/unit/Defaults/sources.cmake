# Unit tests of Defaults.
set(ROOM_SOURCES
  DefaultsPersistenceTests.cpp
  ProcessorDefaultsTests.cpp
)
