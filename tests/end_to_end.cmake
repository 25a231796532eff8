# The end-to-end tests: the real brellnx, started as its target starts it, in temporary
# directories, with FIFOs, pipes and tmux panes around it. One list of sources for every
# build; only the description of the target (tests/support/target_*.cpp) differs. The main
# build uses it for a POSIX target; tests/wine's build, for the build machine, uses it for
# brellnx.exe under Wine. Needs GoogleTest and BRELLNX_SOURCE_DIR.
include(GoogleTest)
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/rooms.cmake)

# `description` is the target's source in tests/support; the rest are compile definitions
# that it needs (where the program is, and how to start it).
function(brellnx_add_end_to_end_tests description)
  set(tests ${BRELLNX_SOURCE_DIR}/tests)
  add_executable(brellnx_end_to_end
    ${tests}/batch_file_test.cpp
    ${tests}/check_agrees_test.cpp
    ${tests}/check_test.cpp
    ${tests}/command_line_test.cpp
    ${tests}/end_to_end_test.cpp
    ${tests}/fault_matrix_test.cpp
    ${tests}/fix_test.cpp
    ${tests}/hostile_input_test.cpp
    ${tests}/limits_test.cpp
    ${tests}/names_test.cpp
    ${tests}/other_views_test.cpp
    ${tests}/preview_test.cpp
    ${tests}/run_lock_test.cpp
    ${tests}/stops_test.cpp
    ${tests}/terminal_test.cpp
    ${tests}/true_words_test.cpp
    ${tests}/warnings_test.cpp
    ${tests}/support/faulty_mount.cpp
    ${tests}/support/program.cpp
    ${tests}/support/screen_texts.cpp
    ${tests}/support/temp_dir.cpp
    ${tests}/support/tmux_pane.cpp
    ${tests}/support/${description}
  )
  # Of src, only the headers of common and platform, for the names that the tests share with
  # the program (SystemFailure).
  brellnx_room_tree(common)
  brellnx_room_tree(platform)
  target_include_directories(brellnx_end_to_end PRIVATE ${tests} ${common_tree} ${platform_tree})
  target_link_libraries(brellnx_end_to_end PRIVATE GTest::gtest GTest::gtest_main)
  target_compile_definitions(brellnx_end_to_end PRIVATE
    BRELLNX_SOURCE_DIR="${BRELLNX_SOURCE_DIR}" ${ARGN})
  # The FUSE file system that the rows of real I/O faults mount is a program for this machine,
  # whose kernel mounts it, whatever the target: in a cross or static build a project of its
  # own, linked as this machine's programs are (libfuse3 has no static library).
  set(faulty_fuse ${CMAKE_BINARY_DIR}/faulty-fuse)
  if(CMAKE_CROSSCOMPILING OR BRELLNX_STATIC)
    include(ExternalProject)
    ExternalProject_Add(faulty_fuse_for_this_machine
      SOURCE_DIR ${tests}/support/faulty_fuse
      BINARY_DIR ${faulty_fuse}
      CMAKE_ARGS -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRELLNX_WERROR=${BRELLNX_WERROR}
      BUILD_ALWAYS ON
      INSTALL_COMMAND "")
    add_dependencies(brellnx_end_to_end faulty_fuse_for_this_machine)
  else()
    add_subdirectory(${tests}/support/faulty_fuse ${faulty_fuse})
    if(TARGET faulty_fuse)
      add_dependencies(brellnx_end_to_end faulty_fuse)
    endif()
  endif()
  target_compile_definitions(brellnx_end_to_end PRIVATE
    BRELLNX_FAULTY_FUSE="${faulty_fuse}/faulty_fuse")
  # Listed when CTest starts, not at every link. A test that hangs (a FIFO that is never
  # opened) fails after five minutes, not CTest's 25.
  gtest_discover_tests(brellnx_end_to_end DISCOVERY_TIMEOUT 60 DISCOVERY_MODE PRE_TEST
                       NO_PRETTY_VALUES PROPERTIES TIMEOUT 300)
endfunction()
