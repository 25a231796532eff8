# Writes the two screens of a golden fixture into a C header as byte arrays, for the floor.
# Usage: cmake -DMONO=scores.txt -DANSI=scores.ans -DOUTPUT=floor_screens.h -P embed.cmake
function(embed variable path)
  file(READ "${path}" hex HEX)
  string(REGEX REPLACE "(..)" "0x\\1," bytes "${hex}")
  file(APPEND "${OUTPUT}" "static const unsigned char ${variable}[] = {${bytes}};\n")
endfunction()

file(WRITE "${OUTPUT}" "/* Made by bench/embed.cmake from ${MONO} and ${ANSI}. */\n")
embed(kMonoScreen "${MONO}")
embed(kAnsiScreen "${ANSI}")
