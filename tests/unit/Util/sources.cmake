# Unit tests of Util.
set(ROOM_SOURCES
  AtomicFilesTests.cpp
  AtomicTextFileTests.cpp
  ImageHeaderTests.cpp
  PngImageTests.cpp
  PngRegionTests.cpp
  RoundingTests.cpp
  SharedWorkerResultTests.cpp
  ThemePreloadOwnerTests.cpp
  UntrustedTextTests.cpp
)
