# Benchmarks.
set(ROOM_SOURCES
  AssetPackBench.cpp
  BbdTapeCoreBench.cpp
  BenchMain.cpp
  ChainStageBench.cpp
  CreateDraftBench.cpp
  CreateLookBench.cpp
  DialogBench.cpp
  DspBench.cpp
  EditorBench.cpp
  HeaderBench.cpp
  ProcessorBench.cpp
  SkinPackBench.cpp
  SoundChainBench.cpp
  WorkspaceCardsBench.cpp
  WorkspacePagesBench.cpp
)
