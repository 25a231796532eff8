# Run by CPack on the staged files before it builds the Debian package: compresses the manual
# page as Debian keeps them, adds the package's changelog and copyright files, and sets its
# Depends.
set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
file(GLOB pages "${root}/*/share/man/man1/brellnx.1")
foreach(page IN LISTS pages)
  execute_process(COMMAND gzip -9nf "${page}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()

file(GLOB docs LIST_DIRECTORIES true "${root}/*/share/doc/brellnx")
if(NOT docs)
  message(FATAL_ERROR "no share/doc/brellnx under ${root}")
endif()
# Both rw-r--r--, whatever the umask and the mode of the checked-out file.
file(COPY "${CPACK_BRELLNX_PACKAGING_DIR}/copyright" DESTINATION "${docs}"
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
execute_process(COMMAND gzip -9nc "${CPACK_BRELLNX_PACKAGING_DIR}/changelog"
                OUTPUT_FILE "${docs}/changelog.gz" COMMAND_ERROR_IS_FATAL ANY)
file(CHMOD "${docs}/changelog.gz" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

# The Depends: what dpkg-shlibdeps finds the staged program needs, from the C library of the
# target's architecture. A cross build's C library is Debian's libc6-<arch>-cross, whose shlibs
# name the package with its architecture ("libc6:arm64"); in a package of that architecture
# the plain name means the same.
file(GLOB programs "${root}/*/bin/brellnx")
if(NOT programs)
  message(FATAL_ERROR "no bin/brellnx under ${root}")
endif()
set(architecture "${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}")
if(NOT architecture)
  execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE architecture
                  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
endif()
set(search_dirs)
if(CPACK_BRELLNX_TARGET_LIBRARY_DIR)
  set(search_dirs "-l${CPACK_BRELLNX_TARGET_LIBRARY_DIR}")
endif()
set(scratch "${CPACK_TOPLEVEL_DIRECTORY}/shlibdeps")
file(REMOVE_RECURSE "${scratch}")
file(WRITE "${scratch}/debian/control" "")
execute_process(COMMAND dpkg-shlibdeps ${search_dirs} -O ${programs}
                WORKING_DIRECTORY "${scratch}" OUTPUT_VARIABLE substvars
                ERROR_VARIABLE shlibdeps_errors RESULT_VARIABLE shlibdeps_status)
if(NOT shlibdeps_status EQUAL 0 OR NOT substvars MATCHES "shlibs:Depends=([^\n]+)")
  message(FATAL_ERROR "dpkg-shlibdeps found no dependencies for ${programs}: ${shlibdeps_errors}")
endif()
string(REGEX REPLACE ":${architecture}( |,|$)" "\\1" CPACK_DEBIAN_PACKAGE_DEPENDS
                     "${CMAKE_MATCH_1}")
