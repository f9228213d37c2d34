# The LV2 layer. Entry.cpp (the module's entry points) goes into the module;
# the rest into the library the module, the bundle tool and the tests link.
set(ROOM_SOURCES
  BundleTurtle.cpp
  EditorUi.cpp
  Entry.cpp
  HostTimeline.cpp
  MessageLoop.cpp
  ParameterPorts.cpp
  PluginInstance.cpp
  StateCodec.cpp
)
