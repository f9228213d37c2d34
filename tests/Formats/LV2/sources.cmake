# The LV2 layer's parts in-process, over its library (Formats/LV2).
set(ROOM_SOURCES
  HostTimelineTests.cpp
  ParameterPortsTests.cpp
  PluginInstanceTests.cpp
  StateCodecTests.cpp
)
