# Processor: the plug-in processor, its parameters, state, defaults, presets, session log, load trace and analyzer.
set(ROOM_SOURCES
  Analyzer.cpp
  DefaultsPersistence.cpp
  FactoryDefaultsTable.cpp
  ParameterSnapshot.cpp
  PluginProcessor.cpp
  PresetManager.cpp
  ProcessorCreateAudition.cpp
  ProcessorDefaults.cpp
  ProcessorEngineSelection.cpp
  ProcessorLoadTrace.cpp
  ProcessorState.cpp
  SessionLog.cpp
)
