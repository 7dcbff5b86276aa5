# Loads DOCUMENT with LOADER and requires exit status EXPECT (a crash is no pass).
# EMULATOR, when set, runs the loader (Wine for the Windows build).
execute_process(COMMAND ${EMULATOR} ${LOADER} ${DOCUMENT} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT "${status}" STREQUAL "${EXPECT}")
  message(FATAL_ERROR "colladaload ${DOCUMENT} exited with ${status}, not ${EXPECT}:\n${output}")
endif()
