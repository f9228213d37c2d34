# Unit tests of Editor.
set(ROOM_SOURCES
  BackpanelCacheTests.cpp
  CreateDockedLibraryTests.cpp
  CreateHostRulesTests.cpp
  CustomSkinArtTests.cpp
  EditorDiagnosticsTests.cpp
  EditorGeometryTests.cpp
  EditorLayoutTests.cpp
  EngineSelectorMenuTests.cpp
  FaceplateArrangementTests.cpp
  FaceplateMarkingsTests.cpp
  FaceplateSkinTests.cpp
  PluginEditorControlsTests.cpp
  PluginEditorCreateTests.cpp
  PluginEditorDrawerTests.cpp
  PluginEditorTests.cpp
)
