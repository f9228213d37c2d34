# Create/Stages: the pictures of each sound-chain stage and the editor of
# user core recipes.
set(ROOM_SOURCES
  StageVisual.cpp
)
