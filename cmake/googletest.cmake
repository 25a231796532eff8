# GoogleTest, for the tests. Debian's package (libgtest-dev) is built for this machine; a cross
# build's target has none, so its sources (Debian's googletest, which libgtest-dev brings) are
# built here with the target's compiler, once per build tree, and the tests run under the
# emulator that the toolchain file or preset names. Included before the project's own warning
# options, which are not GoogleTest's concern. Leaves why_no_tests empty when the tests can be
# built, and otherwise what to install.
set(why_no_tests "")
if(CMAKE_CROSSCOMPILING)
  set(BRELLNX_GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH
      "GoogleTest's sources, built for the target of a cross build")
  if(NOT EXISTS ${BRELLNX_GOOGLETEST_SOURCE_DIR}/CMakeLists.txt)
    set(why_no_tests "GoogleTest's sources: sudo apt-get install libgtest-dev")
  elseif(NOT CMAKE_CROSSCOMPILING_EMULATOR)
    set(why_no_tests "an emulator for the target (qemu-user or wine)")
  else()
    set(CMAKE_POLICY_DEFAULT_CMP0077 NEW)
    set(BUILD_GMOCK OFF)
    set(INSTALL_GTEST OFF)
    add_subdirectory(${BRELLNX_GOOGLETEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest
                     EXCLUDE_FROM_ALL SYSTEM)
  endif()
else()
  find_package(GTest)
  if(NOT GTest_FOUND)
    set(why_no_tests "GoogleTest: sudo apt-get install libgtest-dev")
  endif()
endif()
