# Writes and erases tags with id3dump (through the emulator in the Windows build) on copies of the
# fixtures, then has mutagen, an independent tagger, read the results (check_with_mutagen.py); the
# fixtures given to READ are only read, by both.
#   -DTOOL=<id3dump> -DEMULATOR=<wrapper or empty> -DFIXTURES=<folder> -DWORK=<folder>
#   -DWRITE=<;-separated fixtures> -DERASE=<;-separated fixtures> [-DREAD=<;-separated fixtures>]
#   -DCHECKER=<script>
set(ARTIST "New Artist")
set(TITLE "New Title")
file(REMOVE_RECURSE ${WORK})
foreach(mode write erase read)
  file(MAKE_DIRECTORY ${WORK}/${mode})
  if(mode STREQUAL "write")
    set(files ${WRITE})
    set(options -w ${ARTIST} ${TITLE} -1)
  elseif(mode STREQUAL "erase")
    set(files ${ERASE})
    set(options -e)
  else()
    set(files ${READ})
    set(options)
  endif()
  if(NOT files)
    file(WRITE ${WORK}/${mode}.txt "")
    continue()
  endif()
  foreach(name ${files})
    file(COPY ${FIXTURES}/${name} DESTINATION ${WORK}/${mode})
  endforeach()
  execute_process(
    COMMAND ${EMULATOR} ${TOOL} ${options} ${files}
    WORKING_DIRECTORY ${WORK}/${mode}
    OUTPUT_VARIABLE output
    RESULT_VARIABLE result)
  string(REPLACE "\r\n" "\n" output "${output}")
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "id3dump ${mode} failed (exit code ${result}):\n${output}")
  endif()
  file(WRITE ${WORK}/${mode}.txt "${output}")
endforeach()
execute_process(
  COMMAND /usr/bin/python3 ${CHECKER} ${WORK} ${FIXTURES} ${ARTIST} ${TITLE}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "mutagen reads the written, erased or read files otherwise than the engine")
endif()
