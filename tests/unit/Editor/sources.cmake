# Unit tests of Editor.
set(ROOM_SOURCES
  BackpanelCacheTests.cpp
  EditorDiagnosticsTests.cpp
  EditorGeometryTests.cpp
  EditorLayoutTests.cpp
  EngineSelectorMenuTests.cpp
  FaceplateArrangementTests.cpp
  FaceplateSkinTests.cpp
  PluginEditorControlsTests.cpp
  PluginEditorDrawerTests.cpp
  PluginEditorTests.cpp
)
