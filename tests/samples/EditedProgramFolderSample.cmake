# Runs test cases that use the sample project against a copy of the program folder whose sample is
# no project at all, as if a user had changed it there: they pass as they pass against the build's
# own folder, because the tests take their sample from the one the build made for them.
#   cmake -DPROGRAM_DIR=<build/bin> -DFOLDER=<scratch folder> -DRUNS=<program>|<gtest filter>,...
#         -P EditedProgramFolderSample.cmake
file(REMOVE_RECURSE "${FOLDER}")
file(MAKE_DIRECTORY "${FOLDER}/bin/Beispiel")
# A copy, not links: a program started from it (fq -Embedding) takes it as its program folder.
file(GLOB entries RELATIVE "${PROGRAM_DIR}" "${PROGRAM_DIR}/*")
foreach(entry IN LISTS entries)
  if(NOT entry STREQUAL "Beispiel")
    file(COPY "${PROGRAM_DIR}/${entry}" DESTINATION "${FOLDER}/bin")
  endif()
endforeach()
file(WRITE "${FOLDER}/bin/Beispiel/Beispiel.fq7" "vom Benutzer geändert")

set(failed "")
string(REPLACE "," ";" runs "${RUNS}")
foreach(run IN LISTS runs)
  string(REPLACE "|" ";" parts "${run}")
  list(GET parts 0 program)
  list(GET parts 1 filter)
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env "FQ_TEST_PROGRAM_DIR=${FOLDER}/bin" QT_QPA_PLATFORM=offscreen
            "${program}" "--gtest_filter=${filter}" --gtest_brief=1
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    list(APPEND failed "${program} --gtest_filter=${filter}")
  endif()
endforeach()
file(REMOVE_RECURSE "${FOLDER}")
if(failed)
  message(FATAL_ERROR "with the program folder's sample changed, these failed: ${failed}")
endif()
