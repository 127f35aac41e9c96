# The program does not load LIBRARY at start: it is no entry of its dynamic
# section (the program opens what needs it on demand). PROGRAM, LIBRARY,
# READELF.
execute_process(COMMAND ${READELF} --dynamic ${PROGRAM} OUTPUT_VARIABLE dynamic RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${READELF} could not read ${PROGRAM}")
endif()
if(dynamic MATCHES "NEEDED[^\n]*${LIBRARY}")
  message(FATAL_ERROR "${PROGRAM} loads ${LIBRARY} at start")
endif()
message(STATUS "${PROGRAM} loads ${LIBRARY} only when it is needed")
