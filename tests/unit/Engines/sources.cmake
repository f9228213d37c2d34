# Unit tests of Engines.
set(ROOM_SOURCES
  AssetSetsTests.cpp
  EngineAssetRefTests.cpp
  EngineDocumentTests.cpp
  EngineLibraryTests.cpp
  EngineRecordsTests.cpp
)
