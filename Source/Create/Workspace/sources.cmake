# Create/Workspace: the engine workspace panel, its library pages, setup
# pages, cards and the procedural panel surface.
set(ROOM_SOURCES
  AssetCategoryIcon.cpp
  CardHover.cpp
  CardUtilities.cpp
  CoreArtwork.cpp
  CoreCards.cpp
  CoreFamilies.cpp
  CoreRecipes.cpp
  CreateEnginePanel.cpp
  CreateEnginePanelCores.cpp
  CreateEnginePanelHistory.cpp
  CreateEnginePanelPointer.cpp
  CreateEnginePanelTour.cpp
  EngineProfileLayout.cpp
  EngineProfilePainting.cpp
  LibraryCards.cpp
  LibraryLists.cpp
  LibraryPageLayout.cpp
  LibraryPagePainting.cpp
  PaintingKit.cpp
  PanelSurface.cpp
  RecipeStageCards.cpp
  UnsavedUserCores.cpp
  WorkspaceGrid.cpp
)
