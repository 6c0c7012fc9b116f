# Runs id3dump (through the emulator in the Windows build) on the fixtures from their folder and
# compares its output, line endings aside, with the expected text.
#   -DTOOL=<id3dump> -DEMULATOR=<wrapper or empty> -DFIXTURES=<folder> -DEXPECTED=<file>
#   -DARGS=<;-separated arguments>
execute_process(
  COMMAND ${EMULATOR} ${TOOL} ${ARGS}
  WORKING_DIRECTORY ${FIXTURES}
  OUTPUT_VARIABLE output
  RESULT_VARIABLE result)
string(REPLACE "\r\n" "\n" output "${output}")
file(READ ${EXPECTED} expected)
if(NOT output STREQUAL expected)
  message(FATAL_ERROR "id3dump printed (exit code ${result}):\n${output}\nexpected:\n${expected}")
endif()
