# Platform: the small layer over the operating system (folders, processes, crash marker).
set(ROOM_SOURCES
  CrashMarker.cpp
  FileTraffic.cpp
  PageMemory.cpp
  Platform.cpp
  WindowNotices.cpp
)
