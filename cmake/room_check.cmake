# The test Rooms.AWrongIncludeFailsToBuild, run by CTest in the build BUILD_DIR:
#   cmake -D BUILD_DIR=<build> -P cmake/room_check.cmake
# Builds the targets that brellnx_room_checks (cmake/rooms.cmake) made: each room's allowed
# includes must build, and each include of a room that it may not use must fail, for want of
# that header. A header that is gone from src would fail for no rule, so it fails the test.
include(${BUILD_DIR}/room-checks/checks.cmake)

function(build target result output)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${target}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  set(${result} ${status} PARENT_SCOPE)
  set(${output} "${out}" PARENT_SCOPE)
endfunction()

build(brellnx_room_checks_allowed status out)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "What the rooms may include does not build, so no refusal below would "
                      "show anything:\n${out}")
endif()

foreach(row IN LISTS forbidden)
  string(REPLACE "|" ";" row "${row}")
  list(GET row 0 room)
  list(GET row 1 header)
  list(GET row 2 target)
  if(NOT EXISTS ${source_dir}/${header})
    message(FATAL_ERROR "${header} is no longer in src: reconfigure, or name another header")
  endif()
  build(${target} status out)
  if(status EQUAL 0)
    message(FATAL_ERROR "A file of src/${room} built with #include \"${header}\", which its "
                        "room may not use")
  endif()
  string(FIND "${out}" "${header}" named)
  if(named EQUAL -1 OR NOT out MATCHES "No such file|not found")
    message(FATAL_ERROR "#include \"${header}\" in src/${room} failed, but not as a header "
                        "that its room cannot see:\n${out}")
  endif()
  message(STATUS "src/${room}: #include \"${header}\" does not build")
endforeach()
