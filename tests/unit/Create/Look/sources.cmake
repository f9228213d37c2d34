# Tests of Source/Create/Look.
set(ROOM_SOURCES
)
