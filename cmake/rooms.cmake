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
  set_property(GLOBAL APPEND PROPERTY BRELLNX_ROOMS ${room})
  set_property(GLOBAL PROPERTY BRELLNX_ROOM_USES_${room} ${arg_USES})
  list(TRANSFORM arg_USES PREPEND brellnx_)
  target_link_libraries(brellnx_${room} PUBLIC ${arg_USES})
  # What brellnx does not use of its own code is left out of it (BRELLNX_GC_SECTIONS).
  if(BRELLNX_GC_SECTIONS)
    target_compile_options(brellnx_${room} PRIVATE -ffunction-sections -fdata-sections)
  endif()
  brellnx_room_headers(brellnx_${room} ${room})
endfunction()

# The first header of the folder `prefix` of src (common, platform/posix), in `variable`.
function(brellnx_first_header variable prefix)
  file(GLOB headers ${BRELLNX_ROOMS_SOURCE_DIR}/${prefix}/*.h)
  list(SORT headers)
  list(GET headers 0 header)
  cmake_path(RELATIVE_PATH header BASE_DIRECTORY ${BRELLNX_ROOMS_SOURCE_DIR})
  set(${variable} ${header} PARENT_SCOPE)
endfunction()

# The proof that the rooms hold, for the test Rooms.AWrongIncludeFailsToBuild
# (cmake/room_check.cmake). For each room, and each folder of src that it may not use (the
# platform's side is the platform's alone), a target left out of `all` whose one source
# includes a header of that folder with the room's view, which must fail to build; and one
# whose source includes a header of every folder that the room may use, which must build.
# Call once every room is made; `side` is the platform's side (posix or win32).
function(brellnx_room_checks side)
  get_property(rooms GLOBAL PROPERTY BRELLNX_ROOMS)
  set(checks ${CMAKE_BINARY_DIR}/room-checks)
  set(allowed_targets "")
  set(forbidden_rows "")
  foreach(room IN LISTS rooms)
    get_property(uses GLOBAL PROPERTY BRELLNX_ROOM_USES_${room})
    set(view brellnx_${room})
    set(seen ${room} ${uses})
    set(unseen ${rooms})
    list(REMOVE_ITEM unseen ${seen})
    if(room STREQUAL "platform")
      list(APPEND view brellnx_platform_side)
      list(APPEND seen platform/${side})
    else()
      list(APPEND unseen platform/${side})
    endif()
    set(content "")
    foreach(folder IN LISTS seen)
      brellnx_first_header(header ${folder})
      string(APPEND content "#include \"${header}\"\n")
    endforeach()
    file(CONFIGURE OUTPUT ${checks}/${room}/allowed.cpp CONTENT "${content}")
    add_library(brellnx_room_check_${room} OBJECT EXCLUDE_FROM_ALL ${checks}/${room}/allowed.cpp)
    target_link_libraries(brellnx_room_check_${room} PRIVATE ${view})
    list(APPEND allowed_targets brellnx_room_check_${room})
    foreach(folder IN LISTS unseen)
      if(room STREQUAL "common" AND folder STREQUAL "platform")
        set(header platform/file_system.h)  # the include that common once had
      else()
        brellnx_first_header(header ${folder})
      endif()
      string(REPLACE "/" "_" name ${folder})
      set(target brellnx_room_check_${room}_includes_${name})
      file(CONFIGURE OUTPUT ${checks}/${room}/includes_${name}.cpp
           CONTENT "#include \"${header}\"\n")
      add_library(${target} OBJECT EXCLUDE_FROM_ALL ${checks}/${room}/includes_${name}.cpp)
      target_link_libraries(${target} PRIVATE ${view})
      list(APPEND forbidden_rows "${room}|${header}|${target}")
    endforeach()
  endforeach()
  add_custom_target(brellnx_room_checks_allowed)
  add_dependencies(brellnx_room_checks_allowed ${allowed_targets})
  file(CONFIGURE OUTPUT ${checks}/checks.cmake CONTENT
       "set(source_dir \"${BRELLNX_ROOMS_SOURCE_DIR}\")\nset(forbidden \"${forbidden_rows}\")\n")
  add_test(NAME Rooms.AWrongIncludeFailsToBuild
           COMMAND ${CMAKE_COMMAND} -D BUILD_DIR=${CMAKE_BINARY_DIR}
                   -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/room_check.cmake)
endfunction()
