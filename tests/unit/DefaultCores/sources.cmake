# Unit tests of DefaultCores.
set(ROOM_SOURCES
  DefaultCoreCommonTests.cpp
  DefaultCoreSpecificTests.cpp
  DefaultCoreSwitchTests.cpp
  FastFormOrbitWarpEnsembleTests.cpp
  FastFormThiranBbdTapeTests.cpp
)
