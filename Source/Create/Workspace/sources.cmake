# Create/Workspace: the engine workspace panel, its library pages, setup
# pages, cards and the procedural panel surface.
set(ROOM_SOURCES
  LibraryLists.cpp
  WorkspaceGrid.cpp
)
