# Unit tests of Processor.
set(ROOM_SOURCES
  CreateAuditionTests.cpp
  CustomEngineTests.cpp
  EngineSelectionTests.cpp
  HostParameterTableTests.cpp
  HostStateTests.cpp
  HostThreadTests.cpp
  LoadTraceTests.cpp
  ProcessorShellTests.cpp
  ThreadOwnershipTests.cpp
)
