# parsergen_generate(PREFIX <Prefix> DATA <top .def> SHARDS <n> HEADER_DIR <include dir>
#                    OUTPUT_VAR <var> RECORDING_VAR <var>)
# Runs the parser generator at build time; the outputs go under
# ${PROJECT_BINARY_DIR}/generated/<include dir>. <OUTPUT_VAR> lists the parser's
# sources, <RECORDING_VAR> those of the recording callbacks and the call log used by tests and tools.
set(PARSERGEN_DIR ${CMAKE_CURRENT_LIST_DIR})

function(parsergen_generate)
  cmake_parse_arguments(ARG "" "PREFIX;DATA;SHARDS;HEADER_DIR;OUTPUT_VAR;RECORDING_VAR" "" ${ARGN})
  set(out ${PROJECT_BINARY_DIR}/generated/${ARG_HEADER_DIR})
  set(outputs
    ${out}/${ARG_PREFIX}Callbacks.h ${out}/${ARG_PREFIX}Callbacks.cpp ${out}/${ARG_PREFIX}SchemaParser.h
    ${out}/${ARG_PREFIX}ValidationTables.h ${out}/${ARG_PREFIX}ValidationTables.cpp ${out}/${ARG_PREFIX}Tables.cpp
    ${out}/${ARG_PREFIX}Enumerations.h ${out}/${ARG_PREFIX}Enumerations.cpp ${out}/${ARG_PREFIX}AttributeData.h)
  math(EXPR last "${ARG_SHARDS} - 1")
  foreach(k RANGE ${last})
    list(APPEND outputs ${out}/${ARG_PREFIX}Handlers${k}.cpp)
  endforeach()
  set(recording ${out}/${ARG_PREFIX}RecordingCallbacks.h ${out}/${ARG_PREFIX}RecordingCallbacks.cpp
                ${out}/${ARG_PREFIX}CallLog.h ${out}/${ARG_PREFIX}CallLog.cpp)
  file(GLOB generator_sources CONFIGURE_DEPENDS ${PARSERGEN_DIR}/parsergen/*.py)
  get_filename_component(data_dir ${ARG_DATA} DIRECTORY)
  file(GLOB data_files CONFIGURE_DEPENDS ${data_dir}/*.def)
  add_custom_command(
    OUTPUT ${outputs} ${recording}
    COMMAND Python3::Interpreter ${PARSERGEN_DIR}/parsergen.py --data ${ARG_DATA} --out ${out}
            --shards ${ARG_SHARDS} --header-dir ${ARG_HEADER_DIR}
    DEPENDS ${PARSERGEN_DIR}/parsergen.py ${generator_sources} ${data_files}
    COMMENT "Generating the ${ARG_PREFIX} schema parser"
    VERBATIM)
  set(${ARG_OUTPUT_VAR} ${outputs} PARENT_SCOPE)
  set(${ARG_RECORDING_VAR} ${recording} PARENT_SCOPE)
endfunction()
