# Create/Look: the Create palette and painters, the icon set and the panel
# look-and-feel that every Create surface paints through.
set(ROOM_SOURCES
  CreateIcons.cpp
  CreatePanelLookAndFeel.cpp
  CreateStyle.cpp
  FadingNotice.cpp
)
