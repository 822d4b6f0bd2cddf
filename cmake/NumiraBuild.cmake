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

# Precompiled headers. Most of a source file's compile time goes into the
# headers it shares with every other file of its target (Qt, GoogleTest,
# cpp-httplib with OpenSSL): each target parses them once instead.
option(NUMIRA_PCH "Precompile the heavy headers of each target" ON)
set(NUMIRA_PCH_CORE
  <QByteArray> <QString> <QStringList> <QList> <QMap> <QHash> <QSet> <QObject> <QTimer>
  <QJsonArray> <QJsonDocument> <QJsonObject> <QJsonValue> <QFile> <QFileInfo> <QDir>
  <algorithm> <atomic> <chrono> <functional> <map> <memory> <mutex> <optional> <string> <thread> <vector>)
set(NUMIRA_PCH_WIDGETS ${NUMIRA_PCH_CORE}
  <QApplication> <QWidget> <QDialog> <QFrame> <QLabel> <QPushButton> <QToolButton> <QLineEdit>
  <QHBoxLayout> <QVBoxLayout> <QGridLayout> <QScrollArea> <QTreeWidget> <QMenu> <QPainter>
  <QMouseEvent> <QKeyEvent>)
set(NUMIRA_PCH_SERVER ${NUMIRA_PCH_CORE} <httplib.h> <sqlite3.h>)
set(NUMIRA_PCH_TESTS ${NUMIRA_PCH_WIDGETS} <httplib.h> <sqlite3.h> <gtest/gtest.h> <gmock/gmock.h> <QTest>
  <QTemporaryDir>)

# numira_pch(<target> CORE|WIDGETS|SERVER|TESTS)
function(numira_pch target kind)
  if(NUMIRA_PCH)
    target_precompile_headers(${target} PRIVATE ${NUMIRA_PCH_${kind}})
  endif()
endfunction()

# numira_layer(<name> <deps...>) declares one static library per layer of the
# program. Layers below the user interface link Qt Core only, so a widget
# header cannot be included there by accident.
function(numira_layer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(numira_${name} STATIC ${ARG_SOURCES})
  target_include_directories(numira_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(numira_${name} PUBLIC numira_build_flags ${ARG_DEPS})
  set_property(GLOBAL APPEND PROPERTY NUMIRA_LAYER_TARGETS numira_${name})
  if("Qt6::Widgets" IN_LIST ARG_DEPS)
    numira_pch(numira_${name} WIDGETS)
  else()
    numira_pch(numira_${name} CORE)
  endif()
endfunction()

# The layers from the bottom up, by their folder below src/. A layer's
# libraries link and include only their own layer and those below it: the
# tools never reach into the screens, the screens never into the program's
# window. numira_check_layers(), run once every layer is declared, fails the
# configure step when one does (includes are read when the build is
# configured). The libraries checked are those numira_layer
# declared and those added to the global property NUMIRA_LAYER_TARGETS.
set(NUMIRA_LAYER_ORDER platform model store net tools screens app)

# The layer of a library: numira_net_dialogs -> net, numira_screens_exams
# -> screens; empty for a target of no layer.
function(numira_layer_of target out)
  set(layer "")
  if(target MATCHES "^numira_([a-z]+)")
    list(FIND NUMIRA_LAYER_ORDER "${CMAKE_MATCH_1}" rank)
    if(rank GREATER -1)
      set(layer ${CMAKE_MATCH_1})
    endif()
  endif()
  set(${out} "${layer}" PARENT_SCOPE)
endfunction()

function(numira_check_layers)
  get_property(targets GLOBAL PROPERTY NUMIRA_LAYER_TARGETS)
  foreach(target ${targets})
    numira_layer_of(${target} layer)
    list(FIND NUMIRA_LAYER_ORDER "${layer}" rank)
    get_target_property(links ${target} LINK_LIBRARIES)
    foreach(link ${links})
      numira_layer_of("${link}" linked)
      if(linked)
        list(FIND NUMIRA_LAYER_ORDER "${linked}" linkedRank)
        if(linkedRank GREATER rank)
          message(FATAL_ERROR "${target} (${layer}) links ${link} of the ${linked} layer above it")
        endif()
      endif()
    endforeach()
    get_target_property(sources ${target} SOURCES)
    get_target_property(folder ${target} SOURCE_DIR)
    foreach(source ${sources})
      if(NOT source MATCHES "\\.(h|cpp)$")
        continue()
      endif()
      if(NOT IS_ABSOLUTE "${source}")
        set(source "${folder}/${source}")
      endif()
      file(STRINGS "${source}" includes REGEX "^#include \"[a-z]+/")
      foreach(line ${includes})
        string(REGEX REPLACE "^#include \"([a-z]+)/.*" "\\1" included "${line}")
        list(FIND NUMIRA_LAYER_ORDER "${included}" includedRank)
        if(includedRank GREATER rank)
          message(FATAL_ERROR "${source} (${layer}) includes ${line} of the ${included} layer above it")
        endif()
      endforeach()
    endforeach()
  endforeach()
endfunction()
