# Platform: the small layer over the operating system (folders, processes, crash marker) and the VST3 audio interface in front of the framework's.
set(ROOM_SOURCES
  CrashMarker.cpp
  DisplayRelease.cpp
  FileTraffic.cpp
  LoopTurns.cpp
  PageMemory.cpp
  Platform.cpp
  Vst3SplitProcessor.cpp
  WindowNotices.cpp
)
# It reaches the windowing layer's X11 class, which the JUCE header declares
# only when asked to before its first inclusion: the precompiled header has
# already included it without.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/DisplayRelease.cpp
                            PROPERTIES SKIP_PRECOMPILE_HEADERS ON SKIP_UNITY_BUILD_INCLUSION ON)
