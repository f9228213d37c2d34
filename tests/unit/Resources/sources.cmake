# Unit tests of Resources.
set(ROOM_SOURCES
  EmbeddedResourceTests.cpp
  LoadingPicturesTests.cpp
)
