# Platform: the small layer over the operating system (folders, processes, crash marker) and the VST3 audio interface in front of the framework's.
set(ROOM_SOURCES
  CrashMarker.cpp
  FileTraffic.cpp
  PageMemory.cpp
  Platform.cpp
  Vst3SplitProcessor.cpp
  WindowNotices.cpp
)
