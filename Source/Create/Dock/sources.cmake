# Create/Dock: the Create dock, its inspector panels, the selection overlay
# and the guided tour.
set(ROOM_SOURCES
  ColourPickerPanel.cpp
  CreateAppearancePanel.cpp
  CreateBehaviorPanel.cpp
  CreateDockPanel.cpp
  CreatePlacementPanel.cpp
  CreateSelectionOverlay.cpp
  CreateSoundChainPanel.cpp
  CreateSoundMappingPanel.cpp
  CreateTopologyPanel.cpp
  CreateTutorialOverlay.cpp
  CreateValueTextPanel.cpp
  DockLayout.cpp
  DockViewState.cpp
  InspectorLayouts.cpp
  InspectorStyling.cpp
  SoundChainBloomHandles.cpp
  SoundChainLayout.cpp
  SoundChainLiveFeed.cpp
  SoundChainPainting.cpp
  TourCardLayout.cpp
)
