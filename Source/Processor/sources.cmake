# Processor: the plug-in processor (parameters, snapshots, host state, engine selection); Presets/ presets and defaults, Diagnostics/ session log and load trace, Analyzer/ the analyzer.
set(ROOM_SOURCES
  Analyzer/Analyzer.cpp
  ChangeLedger.cpp
  Diagnostics/ProcessorLoadTrace.cpp
  Diagnostics/SessionLog.cpp
  Diagnostics/StartupRecovery.cpp
  ParameterSnapshot.cpp
  PluginProcessor.cpp
  Presets/DefaultsPersistence.cpp
  Presets/PresetManager.cpp
  Presets/ProcessorDefaults.cpp
  ProcessorCreateAudition.cpp
  ProcessorCreateHost.cpp
  ProcessorEngineSelection.cpp
  ProcessorState.cpp
  ReadoutText.cpp
)
