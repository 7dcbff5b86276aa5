# Exports SCENE through the module and loads the document: no error may be reported.
# The files the example scenes name on drive C come from a copy of examples/drive-c.
if(DRIVE)
  file(REMOVE_RECURSE ${OUT}.drive)
  file(COPY ${DRIVE}/ DESTINATION ${OUT}.drive)
  set(ENV{VELLANOR_DRIVE_ROOT} ${OUT}.drive)
endif()
execute_process(COMMAND ${HOST} --module ${MODULE} export ${SCENE} ${OUT} --silent
                RESULT_VARIABLE exported OUTPUT_VARIABLE export_output ERROR_VARIABLE export_output)
if(NOT exported EQUAL 0)
  message(FATAL_ERROR "export failed (${exported}): ${export_output}")
endif()
execute_process(COMMAND ${LOADER} ${OUT} RESULT_VARIABLE loaded OUTPUT_VARIABLE load_output ERROR_VARIABLE load_errors)
if(NOT loaded EQUAL 0 OR NOT load_output MATCHES "\nobjects [0-9]+ errors 0\n$" OR NOT load_output MATCHES "visual_scene 1\n")
  message(FATAL_ERROR "load of ${OUT} (${loaded}):\n${load_output}${load_errors}")
endif()
