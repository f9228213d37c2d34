# Unit tests of Analyzer.
set(ROOM_SOURCES
  AnalyzerTests.cpp
)
