# Embedded resources: a generator program renders the pictures and writes the
# defaults documents at build time, then emits the BinaryData sources that
# embed them with the checked-in icons, the licence text and the fonts.
# Included before the plug-in target, which links MarivoluteBinaryData.

set(MARIVOLUTE_PLEX_FONT_DIR "${CMAKE_SOURCE_DIR}/.deps/fonts" CACHE PATH "IBM Plex Sans TTF files (tools/setup.sh)")
set(MARIVOLUTE_MONO_FONT_DIR "/usr/share/fonts/truetype/jetbrains-mono" CACHE PATH "JetBrains Mono TTF files (fonts-jetbrains-mono)")

if(NOT TARGET marivolute_resgen)
  juce_add_console_app(marivolute_resgen PRODUCT_NAME "marivolute_resgen")
  target_sources(marivolute_resgen PRIVATE
    ${CMAKE_SOURCE_DIR}/tools/resgen/ResGenMain.cpp
    ${CMAKE_SOURCE_DIR}/tools/resgen/ArtKit.cpp
    ${CMAKE_SOURCE_DIR}/tools/resgen/Pictures.cpp
    ${CMAKE_SOURCE_DIR}/tools/resgen/DefaultsDocuments.cpp
    # The data tables the plug-in shares (plain sources, no plug-in code).
    ${CMAKE_SOURCE_DIR}/Source/Editor/EditorLayoutTable.cpp
    ${CMAKE_SOURCE_DIR}/Source/Processor/FactoryDefaultsTable.cpp
    ${CMAKE_SOURCE_DIR}/Source/Processor/EngineInternals.cpp)
  target_include_directories(marivolute_resgen PRIVATE ${CMAKE_SOURCE_DIR}/Source ${CMAKE_SOURCE_DIR}/tools/resgen)
  target_compile_definitions(marivolute_resgen PRIVATE JUCE_USE_CURL=0 JUCE_WEB_BROWSER=0 JUCE_DISPLAY_SPLASH_SCREEN=0)
  target_link_libraries(marivolute_resgen PRIVATE juce::juce_graphics juce::juce_recommended_config_flags)
endif()

set(MARIVOLUTE_RESOURCE_OUT "${CMAKE_BINARY_DIR}/marivolute_resources")
file(GLOB MARIVOLUTE_ICON_SOURCES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/Resources/icons/*.svg")
file(GLOB MARIVOLUTE_FONT_SOURCES CONFIGURE_DEPENDS "${MARIVOLUTE_PLEX_FONT_DIR}/*.ttf")

add_custom_command(
  OUTPUT "${MARIVOLUTE_RESOURCE_OUT}/resgen.stamp"
  BYPRODUCTS "${MARIVOLUTE_RESOURCE_OUT}/BinaryData.cpp" "${MARIVOLUTE_RESOURCE_OUT}/include/BinaryData.h"
  COMMAND marivolute_resgen "${MARIVOLUTE_RESOURCE_OUT}" "${CMAKE_SOURCE_DIR}/Resources"
          "${MARIVOLUTE_PLEX_FONT_DIR}" "${MARIVOLUTE_MONO_FONT_DIR}"
  DEPENDS marivolute_resgen ${MARIVOLUTE_ICON_SOURCES} ${MARIVOLUTE_FONT_SOURCES} "${CMAKE_SOURCE_DIR}/Resources/EULA.md"
  COMMENT "Generating embedded resources"
  VERBATIM)
add_custom_target(MarivoluteResources DEPENDS "${MARIVOLUTE_RESOURCE_OUT}/resgen.stamp")

set_source_files_properties("${MARIVOLUTE_RESOURCE_OUT}/BinaryData.cpp" "${MARIVOLUTE_RESOURCE_OUT}/include/BinaryData.h"
  PROPERTIES GENERATED TRUE)
add_library(MarivoluteBinaryData STATIC "${MARIVOLUTE_RESOURCE_OUT}/BinaryData.cpp")
add_dependencies(MarivoluteBinaryData MarivoluteResources)
set_target_properties(MarivoluteBinaryData PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_include_directories(MarivoluteBinaryData PUBLIC "${MARIVOLUTE_RESOURCE_OUT}/include")
