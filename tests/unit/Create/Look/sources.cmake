# Tests of Source/Create/Look. CreatePixelProbe.h is the pixel probe the
# painting tests of every Create surface share.
set(ROOM_SOURCES
  CreateIconsTests.cpp
  CreatePanelLookAndFeelTests.cpp
  CreateStyleTests.cpp
  FadingNoticeTests.cpp
)
