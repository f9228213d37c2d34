# Assets: the size rules of art roles, factory art, the asset repository and the user asset store.
set(ROOM_SOURCES
  ArtStore.cpp
  AssetLibraryModel.cpp
  AssetRepository.cpp
  AssetRoles.cpp
  EngineArtwork.cpp
  FactoryArt.cpp
  PngCheck.cpp
  PreviewFrames.cpp
  StagingFolder.cpp
  UserAssetIndex.cpp
  UserAssetStore.cpp
  UserImageDecodes.cpp
  LegacyPictures.cpp
)
