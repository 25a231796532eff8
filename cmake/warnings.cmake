# The warnings that every part of brellnx is built with, the program and the tests alike (the
# main build and tests/wine's build of the end-to-end tests for this machine both include it).
# BRELLNX_WERROR is off by default, so that a packager's build with another compiler or
# optimisation level still builds; the presets and CI turn it on.
option(BRELLNX_WERROR "Treat compiler warnings as errors" OFF)

add_compile_options(-Wall -Wextra -Wpedantic -Wshadow $<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor>)
# g++ 12 warns, at -O2 and above, of an overlapping copy inside std::string when operator+
# inlines its insert, which cannot happen (GCC bug 105651, fixed in 13). Off for g++ 12 only,
# so that strings are joined with + as anywhere else.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-restrict>)
endif()
if(BRELLNX_WERROR)
  add_compile_options(-Werror)
endif()
