# Shared compile settings for every target of the project.
add_library(numira_build_flags INTERFACE)
target_compile_options(numira_build_flags INTERFACE -Wall -Wextra -Wpedantic)
if(NUMIRA_WERROR)
  target_compile_options(numira_build_flags INTERFACE -Werror)
  # GCC 12 at -O2 and above reports std::string concatenations as
  # overlapping copies (a known false -Wrestrict); it stays a warning.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(numira_build_flags INTERFACE -Wno-error=restrict)
  endif()
endif()
target_compile_definitions(numira_build_flags INTERFACE
  QT_NO_KEYWORDS
  QT_DISABLE_DEPRECATED_BEFORE=0x060000
  NUMIRA_VERSION="${PROJECT_VERSION}")
if(NUMIRA_SANITIZE)
  target_compile_options(numira_build_flags INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(numira_build_flags INTERFACE -fsanitize=address,undefined)
endif()

# numira_layer(<name> <deps...>) declares one static library per layer of the
# program. Layers below the user interface link Qt Core only, so a widget
# header cannot be included there by accident.
function(numira_layer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(numira_${name} STATIC ${ARG_SOURCES})
  target_include_directories(numira_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(numira_${name} PUBLIC numira_build_flags ${ARG_DEPS})
endfunction()
