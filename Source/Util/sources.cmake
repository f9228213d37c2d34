# Util: helpers with no plug-in knowledge (untrusted text, atomic files, digests, images).
set(ROOM_SOURCES
  AtomicFiles.cpp
  Digest.cpp
  FrameGrid.cpp
  ImageHeader.cpp
  JpegImage.cpp
  JsonText.cpp
  PngChunkFilter.cpp
  PngImage.cpp
  PngRegion.cpp
  ThemePreloadOwner.cpp
  UntrustedText.cpp
  UserDocuments.cpp
  PictureJobQueue.cpp
  PictureWork.cpp
  PngEncoder.cpp
)
