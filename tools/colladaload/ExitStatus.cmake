# Loads DOCUMENT with LOADER and requires exit status EXPECT (a crash is no pass).
execute_process(COMMAND ${LOADER} ${DOCUMENT} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT "${status}" STREQUAL "${EXPECT}")
  message(FATAL_ERROR "colladaload ${DOCUMENT} exited with ${status}, not ${EXPECT}:\n${output}")
endif()
