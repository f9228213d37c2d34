# Tests of Source/Create/Dock.
set(ROOM_SOURCES
)
