# Unit tests of DSP.
set(ROOM_SOURCES
  Cores/BbdStageTests.cpp
  Cores/SingleTapRingCoreTests.cpp
  Cores/TapDelayLineTests.cpp
  Cores/TapeStageTests.cpp
  DspCoreSwitchTests.cpp
  DspEngineSignalTests.cpp
  DspEngineStateTests.cpp
  DspGoldenRenderTests.cpp
  DspNonFiniteInputTests.cpp
  DspTestKit.cpp
  MailboxContentionTests.cpp
  MailboxTests.cpp
  RealFftTests.cpp
  Stages/DryWetMixerTests.cpp
  Stages/OutputStageTests.cpp
)
