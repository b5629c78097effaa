# Fails unless the library's dynamic symbol table defines exactly the fifteen exports.
# IGNORE, when set, is a regular expression for names that instrumentation adds.
set(expected
  AddParticle AdvancePState BltMe ClearBufferUpdate ClearForcesList DoBufferUpdate
  InitBufferUpdate InitForcesList InitGfxMode InitParticleSystem InsertForce MovePlayer
  RenderParticles ReturnForcesUsed ReturnParticlesUsed)
execute_process(COMMAND nm -D --defined-only ${LIBRARY}
  OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REGEX MATCHALL "[^ \n]+\n" lines "${listing}")
set(names)
foreach(line IN LISTS lines)
  string(STRIP "${line}" name)
  if(IGNORE AND name MATCHES "${IGNORE}")
    continue()
  endif()
  list(APPEND names "${name}")
endforeach()
list(SORT names)
if(NOT names STREQUAL expected)
  message(FATAL_ERROR "exports differ\n  expected: ${expected}\n  found:    ${names}")
endif()
