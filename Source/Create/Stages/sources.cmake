# Create/Stages: the pictures of each sound-chain stage and the editor of
# user core recipes.
set(ROOM_SOURCES
  BloomResponse.cpp
  CoreDetailPainting.cpp
  CoreDetailView.cpp
  CoreDetailViewLfo.cpp
  CoreDetailViewPainting.cpp
  CoreStageGraphs.cpp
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
