# Unit tests of Engines.
set(ROOM_SOURCES
  EngineDocumentTests.cpp
  EngineLibraryTests.cpp
  EngineRecordsTests.cpp
)
