# Unit tests of Assets.
set(ROOM_SOURCES
  ArtStoreTests.cpp
  AssetLibraryModelTests.cpp
  AssetRepositoryTests.cpp
  AssetRolesTests.cpp
  EngineArtworkTests.cpp
  FactoryArtTests.cpp
  GeneratedPackTests.cpp
  LegacyPicturesTests.cpp
  PngCheckTests.cpp
  PreviewFramesTests.cpp
  UserAssetIndexTests.cpp
  UserAssetStoreTests.cpp
  UserImageDecodesTests.cpp
)
