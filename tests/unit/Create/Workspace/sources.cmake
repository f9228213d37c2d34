# Tests of Source/Create/Workspace.
set(ROOM_SOURCES
  LibraryListsTests.cpp
  WorkspaceGridTests.cpp
)
