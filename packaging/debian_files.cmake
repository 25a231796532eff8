# Run by CPack on the staged files before it builds the Debian package: compresses the manual
# page as Debian keeps them, and adds the package's changelog and copyright files.
set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
file(GLOB pages "${root}/*/share/man/man1/brellnx.1")
foreach(page IN LISTS pages)
  execute_process(COMMAND gzip -9nf "${page}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()

file(GLOB docs LIST_DIRECTORIES true "${root}/*/share/doc/brellnx")
if(NOT docs)
  message(FATAL_ERROR "no share/doc/brellnx under ${root}")
endif()
file(COPY "${CPACK_BRELLNX_PACKAGING_DIR}/copyright" DESTINATION "${docs}")
execute_process(COMMAND gzip -9nc "${CPACK_BRELLNX_PACKAGING_DIR}/changelog"
                OUTPUT_FILE "${docs}/changelog.gz" COMMAND_ERROR_IS_FATAL ANY)
