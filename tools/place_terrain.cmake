# cmake -DDEFAULT=FILE -DTARGET=FILE -DRECORD=FILE -P place_terrain.cmake
#
# Puts the generator's terrain DEFAULT at TARGET, the program folder's black.bmp, unless TARGET
# holds a terrain of the player's own: TARGET is written only when it is missing or still byte
# for byte the default placed there before. RECORD keeps a copy of what was last placed, so that
# a default the player never touched is renewed when the generator changes. Times play no part:
# a player's terrain restored from a backup is as much the player's as a new one.
foreach(variable DEFAULT TARGET RECORD)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "place_terrain: ${variable} is not set")
  endif()
endforeach()

function(same_bytes first second result)
  set(${result} FALSE PARENT_SCOPE)
  if(EXISTS "${first}" AND EXISTS "${second}")
    file(SHA256 "${first}" first_hash)
    file(SHA256 "${second}" second_hash)
    if(first_hash STREQUAL second_hash)
      set(${result} TRUE PARENT_SCOPE)
    endif()
  endif()
endfunction()

# Replaces destination by a copy of source through a temporary file, so that an interrupted
# copy never leaves half a terrain.
function(copy_into source destination)
  file(COPY_FILE "${source}" "${destination}.part")
  file(RENAME "${destination}.part" "${destination}")
endfunction()

same_bytes("${TARGET}" "${DEFAULT}" target_is_default)
same_bytes("${TARGET}" "${RECORD}" target_is_placed)
if(IS_SYMLINK "${TARGET}" OR (EXISTS "${TARGET}" AND NOT target_is_default AND NOT target_is_placed))
  message(STATUS "${TARGET} is a terrain of your own: left as it is")
  return()
endif()
if(NOT target_is_default)
  get_filename_component(folder "${TARGET}" DIRECTORY)
  file(MAKE_DIRECTORY "${folder}")
  copy_into("${DEFAULT}" "${TARGET}")
  message(STATUS "Wrote the default terrain ${TARGET}")
endif()
same_bytes("${RECORD}" "${DEFAULT}" record_is_default)
if(NOT record_is_default)
  copy_into("${DEFAULT}" "${RECORD}")
endif()
