# Tests of Source/Create/Stages.
set(ROOM_SOURCES
)
