# Unit tests of the processor, its presets and defaults, diagnostics and analyzer.
set(ROOM_SOURCES
  Analyzer/AnalyzerTests.cpp
  CreateAuditionTests.cpp
  CustomEngineTests.cpp
  Diagnostics/LoadTraceTests.cpp
  Diagnostics/SessionLogTests.cpp
  EngineSelectionTests.cpp
  HostParameterTableTests.cpp
  HostStateTests.cpp
  HostThreadTests.cpp
  Presets/DefaultsPersistenceTests.cpp
  Presets/PresetManagerTests.cpp
  Presets/ProcessorDefaultsTests.cpp
  ProcessorShellTests.cpp
  ThreadOwnershipTests.cpp
)
