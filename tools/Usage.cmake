# Runs PROGRAM with the one argument ARG: it must exit with EXIT and print, on STREAM
# (stdout or stderr), its usage line and the meaning of every exit status. EMULATOR, when
# set, runs it (Wine for the Windows build).
execute_process(COMMAND ${EMULATOR} ${PROGRAM} ${ARG} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(STREAM STREQUAL "stdout")
  set(text "${out}")
  set(other "${err}")
else()
  set(text "${err}")
  set(other "${out}")
endif()
get_filename_component(name ${PROGRAM} NAME_WE)
if(NOT result EQUAL EXIT OR NOT other STREQUAL ""
   OR NOT text MATCHES "usage: ${name} [^\n]*<document\\.dae>"
   OR NOT text MATCHES "Exit status: 0 [^\n]*, 1 [^\n]*2 wrong usage\\.\n$")
  message(FATAL_ERROR "${name} ${ARG} (exit ${result}):\nstdout:\n${out}\nstderr:\n${err}")
endif()
