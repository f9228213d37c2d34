# Engines: engine documents, the art they refer to by role, and the custom engine library.
set(ROOM_SOURCES
  AssetSets.cpp
  CustomEngineDefinition.cpp
  CustomEngineManager.cpp
  DocumentValues.cpp
  EngineAssetRef.cpp
  EngineDocument.cpp
)
