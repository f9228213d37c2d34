# Create/Dock: the Create dock, its inspector panels, the selection overlay
# and the guided tour.
set(ROOM_SOURCES
  CreatePlacementPanel.cpp
  CreateSelectionOverlay.cpp
  CreateSoundChainPanel.cpp
  CreateSoundMappingPanel.cpp
  CreateTopologyPanel.cpp
  CreateTutorialOverlay.cpp
  DockLayout.cpp
  DockViewState.cpp
  SoundChainBloomHandles.cpp
  SoundChainLayout.cpp
  SoundChainLiveFeed.cpp
  SoundChainPainting.cpp
  TourCardLayout.cpp
)
