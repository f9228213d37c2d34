# Create/Stages: the pictures of each sound-chain stage and the editor of
# user core recipes.
set(ROOM_SOURCES
  BloomResponse.cpp
  CoreDetailHandover.cpp
  CoreDetailPainting.cpp
  CoreDetailView.cpp
  CoreStageGraphs.cpp
  CreateEnginePanelLfo.cpp
  MacroLfoEditor.cpp
  ModuleBadges.cpp
  ModuleExplanation.cpp
  ModuleGlyphs.cpp
  ModulePartImages.cpp
  ModuleTuningGraph.cpp
  ModuleTuningPictures.cpp
  MotionGuard.cpp
  StageDetailPainters.cpp
  StageLiveViews.cpp
  StagePictureKit.cpp
  StageVisual.cpp
)
