# Create/Dock: the Create dock, its inspector panels, the selection overlay
# and the guided tour.
set(ROOM_SOURCES
  CreateSelectionOverlay.cpp
  CreateSoundChainPanel.cpp
  CreateTutorialOverlay.cpp
  DockLayout.cpp
  DockViewState.cpp
  SoundChainBloomHandles.cpp
  SoundChainLayout.cpp
  SoundChainLiveFeed.cpp
  SoundChainPainting.cpp
  TourCardLayout.cpp
)
