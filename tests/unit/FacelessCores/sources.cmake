# Unit tests of FacelessCores.
set(ROOM_SOURCES
  BarberPoleCoreTests.cpp
  FacelessColourTests.cpp
  FacelessCoreCommonTests.cpp
  FacelessSwitchTests.cpp
  FlangeHybridCoreTests.cpp
  FormantCoreTests.cpp
  GranularCoreTests.cpp
  MultiRateCoreTests.cpp
  PhaseVocoderCoreTests.cpp
  StochasticCoreTests.cpp
)
