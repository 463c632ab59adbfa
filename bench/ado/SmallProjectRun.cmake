# Runs one benchmark of bench_ado on a small generated project in a scratch folder of its own:
# the run succeeds and leaves the folder empty.
#   cmake -DPROGRAM=<bench_ado> -DFOLDER=<scratch folder> -DFILTER=<benchmark filter> -P SmallProjectRun.cmake
file(REMOVE_RECURSE "${FOLDER}")
file(MAKE_DIRECTORY "${FOLDER}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env "TMPDIR=${FOLDER}" FQ_BENCH_OBSERVATIONS=2000
          "${PROGRAM}" "--benchmark_filter=${FILTER}"
  RESULT_VARIABLE result)
file(GLOB left "${FOLDER}/*")
file(REMOVE_RECURSE "${FOLDER}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "bench_ado ended with ${result}")
endif()
if(left)
  message(FATAL_ERROR "bench_ado left files behind: ${left}")
endif()
