# Unit tests of Util.
set(ROOM_SOURCES
  AtomicFilesTests.cpp
  AtomicTextFileTests.cpp
  FrameGridTests.cpp
  ImageHeaderTests.cpp
  JpegImageTests.cpp
  JsonTextTests.cpp
  PngImageTests.cpp
  PngRegionTests.cpp
  RoundingTests.cpp
  SharedWorkerResultTests.cpp
  ThemePreloadOwnerTests.cpp
  UntrustedTextTests.cpp
  UserDocumentsTests.cpp
)
