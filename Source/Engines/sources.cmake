# Engines: engine documents and the custom engine library.
set(ROOM_SOURCES
  CustomEngineDefinition.cpp
  CustomEngineManager.cpp
  DocumentValues.cpp
  EngineDocument.cpp
)
