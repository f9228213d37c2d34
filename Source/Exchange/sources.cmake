# Exchange: the signed engine format, bundles and the signing client.
set(ROOM_SOURCES
  BundleSafety.cpp
  DvnBundle.cpp
  DvnEnvelope.cpp
  DvnExport.cpp
  DvnImport.cpp
  ExportPreflight.cpp
  JsonValue.cpp
  PayloadSections.cpp
  SigningClient.cpp
)
