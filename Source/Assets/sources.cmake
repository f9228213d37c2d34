# Assets: asset roles, factory art, the asset repository and the user asset store.
set(ROOM_SOURCES
  AssetRepository.cpp
  AssetRoles.cpp
  AssetSets.cpp
  EngineArtwork.cpp
  FactoryArt.cpp
  PngCheck.cpp
  StagingFolder.cpp
  UserAssetStore.cpp
)
