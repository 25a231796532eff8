# The rooms of src (README.md, "Where things are"), kept by the build. Each room's include
# tree, rooms/<room> in the build, holds that room's folder alone, as a link named like it:
# rooms/input/input -> src/input. A room's library puts its own tree on its public include
# path and links only the rooms it may use, so it sees their headers and no others, and
# `#include "platform/file_system.h"` does not resolve in a room that may not use platform.
# The platform's tree holds its own headers, not its two sides: the side that CMake picks has
# a tree of its own (rooms/platform-side), which only the platform's library and the tests see.
# tests/end_to_end.cmake gives the end-to-end tests the trees of common and platform.
include_guard(GLOBAL)

set(BRELLNX_ROOMS_SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}/../src)
cmake_path(NORMAL_PATH BRELLNX_ROOMS_SOURCE_DIR)
set(BRELLNX_ROOMS_DIR ${CMAKE_BINARY_DIR}/rooms)

# Makes the include tree of `room` and sets <room>_tree to it. The platform's tree links each
# of its headers, so that its sides' folders stay out.
function(brellnx_room_tree room)
  set(tree ${BRELLNX_ROOMS_DIR}/${room})
  set(folder ${BRELLNX_ROOMS_SOURCE_DIR}/${room})
  if(room STREQUAL "platform")
    file(MAKE_DIRECTORY ${tree}/platform)
    file(GLOB headers CONFIGURE_DEPENDS ${folder}/*.h)
    file(GLOB old_links LIST_DIRECTORIES false ${tree}/platform/*)
    foreach(link IN LISTS old_links)
      cmake_path(GET link FILENAME name)
      if(NOT EXISTS ${folder}/${name})
        file(REMOVE ${link})  # a header since removed
      endif()
    endforeach()
    foreach(header IN LISTS headers)
      cmake_path(GET header FILENAME name)
      file(CREATE_LINK ${header} ${tree}/platform/${name} SYMBOLIC)
    endforeach()
  else()
    file(MAKE_DIRECTORY ${tree})
    file(CREATE_LINK ${folder} ${tree}/${room} SYMBOLIC)
  endif()
  set(${room}_tree ${tree} PARENT_SCOPE)
endfunction()

# The tree of the platform's side, `side` (posix or win32): rooms/platform-side/platform/<side>.
function(brellnx_platform_side_tree side)
  set(tree ${BRELLNX_ROOMS_DIR}/platform-side)
  file(MAKE_DIRECTORY ${tree}/platform)
  file(CREATE_LINK ${BRELLNX_ROOMS_SOURCE_DIR}/platform/${side} ${tree}/platform/${side} SYMBOLIC)
  set(platform_side_tree ${tree} PARENT_SCOPE)
endfunction()

# Every header of a room, each compiled on its own with what the room sees, so that a header
# that no source of its room includes (run_state.h, say) is held to the room's rules too, and
# a header that needs another before it fails. `prefix` is the headers' path in an include
# (common, platform/posix); `library` is the room's library, whose view they take.
function(brellnx_room_headers library prefix)
  file(GLOB headers CONFIGURE_DEPENDS ${BRELLNX_ROOMS_SOURCE_DIR}/${prefix}/*.h)
  string(REPLACE "/" "_" name ${prefix})
  set(sources "")
  foreach(header IN LISTS headers)
    cmake_path(GET header STEM stem)
    set(source ${CMAKE_BINARY_DIR}/room-headers/${prefix}/${stem}.cpp)
    file(CONFIGURE OUTPUT ${source} CONTENT "#include \"${prefix}/${stem}.h\"\n")
    list(APPEND sources ${source})
  endforeach()
  add_library(brellnx_${name}_headers OBJECT ${sources})
  target_link_libraries(brellnx_${name}_headers PRIVATE ${library} ${ARGN})
endfunction()

# A room's library: `room` names its folder, SOURCES its files, USES the rooms it may use.
function(brellnx_room room)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;USES")
  brellnx_room_tree(${room})
  add_library(brellnx_${room} STATIC ${arg_SOURCES})
  target_include_directories(brellnx_${room} PUBLIC ${${room}_tree})
  list(TRANSFORM arg_USES PREPEND brellnx_)
  target_link_libraries(brellnx_${room} PUBLIC ${arg_USES})
  # What brellnx does not use of its own code is left out of it (BRELLNX_GC_SECTIONS).
  if(BRELLNX_GC_SECTIONS)
    target_compile_options(brellnx_${room} PRIVATE -ffunction-sections -fdata-sections)
  endif()
  brellnx_room_headers(brellnx_${room} ${room})
endfunction()

