# From the windows preset's build: the Windows helper that the end-to-end tests ask for
# Windows' own words and use to hold files and run brellnx.exe on a console, and the end-to-end
# tests themselves, built for the build machine as a project of their own (tests/wine) whose
# tests CTest runs with this build's.
add_executable(wine_helper tests/wine/wine_helper.cpp)
target_link_libraries(wine_helper PRIVATE brellnx_platform brellnx_platform_side)

list(GET CMAKE_CROSSCOMPILING_EMULATOR 1 wine_prefix)
set(wine_checks ${CMAKE_BINARY_DIR}/wine-checks)
include(ExternalProject)
ExternalProject_Add(wine_checks
  SOURCE_DIR ${CMAKE_SOURCE_DIR}/tests/wine
  BINARY_DIR ${wine_checks}
  CMAKE_ARGS
    -DCMAKE_BUILD_TYPE=RelWithDebInfo
    -DBRELLNX_WERROR=${BRELLNX_WERROR}
    -DBRELLNX_SOURCE_DIR=${CMAKE_SOURCE_DIR}
    -DBRELLNX_WINE_PREFIX=${wine_prefix}
    -DBRELLNX_PROGRAM=$<TARGET_FILE:brellnx>
    -DBRELLNX_WINE_HELPER=$<TARGET_FILE:wine_helper>
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  DEPENDS brellnx wine_helper
)
add_dependencies(brellnx_test wine_checks)
configure_file(tests/wine/include_checks.cmake.in ${CMAKE_BINARY_DIR}/include_wine_checks.cmake
               @ONLY)
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES
             ${CMAKE_BINARY_DIR}/include_wine_checks.cmake)
