# GoogleTest: the installed package where the target has one (libgtest-dev on Debian). A cross
# build finds none for its target, and builds it from Debian's sources in /usr/src/googletest
# (the googletest package) with the target's compiler. GTest_FOUND says whether there is one.
find_package(GTest QUIET)
set(BRELLNX_GOOGLETEST_SOURCES /usr/src/googletest CACHE PATH
    "GoogleTest's sources, built for a cross build's target")
if(NOT GTest_FOUND AND CMAKE_CROSSCOMPILING AND EXISTS ${BRELLNX_GOOGLETEST_SOURCES}/CMakeLists.txt)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${BRELLNX_GOOGLETEST_SOURCES} ${CMAKE_BINARY_DIR}/googletest
                   EXCLUDE_FROM_ALL SYSTEM)
  set(GTest_FOUND TRUE)
endif()
