# Benchmarks.
set(ROOM_SOURCES
  AssetPackBench.cpp
  BenchMain.cpp
  CreateDraftBench.cpp
  DialogBench.cpp
  DspBench.cpp
  HeaderBench.cpp
  ProcessorBench.cpp
  SkinPackBench.cpp
)
