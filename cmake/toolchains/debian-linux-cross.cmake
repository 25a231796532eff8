# The part the Linux toolchain files share, included by them after they set `triple` (the GNU
# name of the target, as Debian's cross compilers and their C libraries are named), `processor`,
# `debian_architecture` and `qemu`. Not a toolchain file of its own.
#
# Builds with Debian's cross compiler g++-<triple> against the target's C library in
# /usr/<triple>, and runs what it built (the tests, and the program they start) under
# qemu-user with that library (with none in a static build, BRELLNX_STATIC), so that no binfmt
# registration is needed.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${processor})
set(CMAKE_C_COMPILER ${triple}-gcc)
set(CMAKE_CXX_COMPILER ${triple}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(BRELLNX_QEMU ${qemu} DOC "qemu-user for the target (Debian's qemu-user)")
if(BRELLNX_QEMU AND BRELLNX_STATIC)
  # A static build's programs bring their C library with them, and run with none of the
  # target's: CMakeLists.txt points qemu at an empty directory instead.
  set(CMAKE_CROSSCOMPILING_EMULATOR ${BRELLNX_QEMU})
elseif(BRELLNX_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${BRELLNX_QEMU} -L /usr/${triple})
endif()

# What the Debian package is built for, and where dpkg-shlibdeps finds the target's C library.
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${debian_architecture})
set(BRELLNX_TARGET_LIBRARY_DIR /usr/${triple}/lib)
