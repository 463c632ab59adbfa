# Build helpers shared by every folder.

# Sets <result> to TRUE when a header that the moc of <target> reads declares a meta-object class:
# a header among the target's sources, or one beside a source file of the same name, which AUTOMOC
# also reads. The moc output of such headers goes into the target's unit mocs_compilation.cpp.
function(fq_has_moc_headers target sources result)
  get_target_property(all ${target} SOURCES)
  set(headers "")
  foreach(file IN LISTS all)
    if(file MATCHES "\\.h$")
      list(APPEND headers "${file}")
    endif()
  endforeach()
  foreach(file IN LISTS sources)
    string(REGEX REPLACE "\\.cpp$" ".h" header "${file}")
    list(APPEND headers "${header}")
  endforeach()
  list(REMOVE_DUPLICATES headers)
  foreach(header IN LISTS headers)
    if(NOT IS_ABSOLUTE "${header}")
      set(header "${CMAKE_CURRENT_SOURCE_DIR}/${header}")
    endif()
    if(EXISTS "${header}")
      file(STRINGS "${header}" declared REGEX "^[ \t]*(Q_OBJECT|Q_GADGET|Q_NAMESPACE)" LIMIT_COUNT 1)
      if(declared)
        set(${result} TRUE PARENT_SCOPE)
        return()
      endif()
    endif()
  endforeach()
  set(${result} FALSE PARENT_SCOPE)
endfunction()

# The precompiled headers of PrecompiledHeaders.cmake for a target: the tests' with TESTS, else the
# others'. A target without C++ sources takes none.
function(fq_use_precompiled_headers target)
  cmake_parse_arguments(ARG "TESTS" "" "" ${ARGN})
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  if(TARGET fq_pch AND sources)
    # The moc output of a target's headers is one unit of its own. Where no header of the target
    # declares a meta-object class, that unit is empty and is compiled without the precompiled
    # header, whose loading alone costs two seconds; a full one takes it, which halves its cost.
    fq_has_moc_headers(${target} "${sources}" moc_headers)
    if(NOT moc_headers)
      set_source_files_properties("${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp"
                                  PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
    if(ARG_TESTS)
      target_precompile_headers(${target} REUSE_FROM fq_pch_tests)
    else()
      target_precompile_headers(${target} REUSE_FROM fq_pch)
    endif()
  endif()
endfunction()

# Compiles the files of a target FQ_UNITY_BATCH_SIZE at a time as one translation unit (a unity
# build) when the switch is ON: what most files cost is the headers and templates they share, which
# are then compiled once per batch. Names local to a file must differ between the files of the target.
function(fq_unity_build target switch)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ${switch} UNITY_BUILD_BATCH_SIZE ${FQ_UNITY_BATCH_SIZE})
  if(switch)
    # A file included into a unity unit counts as a header for GCC, which then warns of every class
    # of a named namespace that holds a type of the file's anonymous namespace (a test fixture of
    # the file as the base of its tests, a private member type).
    target_compile_options(${target} PRIVATE
                           $<$<AND:$<COMPILE_LANGUAGE:CXX>,$<CXX_COMPILER_ID:GNU>>:-Wno-subobject-linkage>)
  endif()
endfunction()

# Marks a target as the code of tests (test programs, their support libraries, the fuzz targets'
# replays): optimised less than the program (-O1 instead of -O2: it compiles in two thirds of the
# time, and what the tests measure, the program's libraries, keeps its optimisation) and with the
# line tables only as debug information (-g1: a failing test's stack trace names files and lines;
# the descriptions of variables cost a good part of compiling and linking the tests; a Debug build
# has all of it), with the tests' precompiled headers, and with AddressSanitizer only in the
# sanitized build of the whole program (FQ_TEST_CODE_SANITIZE_OPTIONS). Its files are compiled a few at a time as one
# translation unit (a unity build): most of what a test file costs is what every file of the
# program instantiates anew (GoogleTest's and Qt's templates), which is then compiled once per batch.
function(fq_test_code target)
  if(NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
    target_compile_options(${target} PRIVATE -O1 -g1)
  endif()
  target_compile_options(${target} PRIVATE ${FQ_TEST_CODE_SANITIZE_OPTIONS})
  fq_unity_build(${target} ${FQ_UNITY_BUILD_TESTS})
  fq_use_precompiled_headers(${target} TESTS)
endfunction()

# Adds every immediate sub-folder of the current folder that has a CMakeLists.txt, in name order,
# except the folders named as arguments. Folders are discovered (also at build time), so a new
# library never needs an edit of its parent's list.
function(fq_add_subdirs)
  file(GLOB lists CONFIGURE_DEPENDS RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt")
  list(SORT lists)
  foreach(list IN LISTS lists)
    get_filename_component(child "${list}" DIRECTORY)
    if(NOT child STREQUAL "" AND NOT child IN_LIST ARGN)
      add_subdirectory("${child}")
    endif()
  endforeach()
endfunction()

# fq_add_library(<name> [STATIC] SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# One shared library per folder (static only where asked); the folder's parent is on the include
# path, so headers are included as "<folder>/<Header>.h" (for example "ado/Recordset.h"). The
# folder itself is on the library's own include path only: other libraries always name the folder.
function(fq_add_library name)
  cmake_parse_arguments(ARG "STATIC" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  if(ARG_STATIC)
    add_library(${name} STATIC ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  else()
    add_library(${name} SHARED ${ARG_SOURCES})
  endif()
  get_filename_component(parent "${CMAKE_CURRENT_SOURCE_DIR}" DIRECTORY)
  target_include_directories(${name} PUBLIC "${parent}" PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}")
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  fq_unity_build(${name} ${FQ_UNITY_BUILD_LIBRARIES})
  fq_use_precompiled_headers(${name})
endfunction()

# fq_add_gtest(<name> SOURCES ... LIBS ... [DATES <gtest filter>])
# One test executable per area, each test case registered with ctest and run headless. The cases
# that DATES names (a gtest filter, "*" for all) handle dates and times: they carry the ctest label
# "dates", which `make test` runs again under time zones other than UTC.
function(fq_add_gtest name)
  cmake_parse_arguments(ARG "" "DATES" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
  target_link_libraries(${name} PRIVATE fq_testsupport ${ARG_LIBS} GTest::gtest GTest::gmock)
  fq_test_code(${name})
  # every test program, for the check of the names its cases are listed by (tests/CMakeLists.txt)
  set_property(GLOBAL APPEND PROPERTY FQ_GTEST_PROGRAMS ${name})
  if(FQ_SANITIZE)
    # The sanitized data layer runs each program once, all its cases in one process (one start-up of
    # the instrumented program instead of one per case); the first finding ends it with an error.
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT 900 ENVIRONMENT
      "QT_QPA_PLATFORM=offscreen;${FQ_SANITIZER_ENVIRONMENT}")
  elseif(FQ_SANITIZE_ALL)
    # The whole sanitized suite runs each case in its own process, as the main suite does, with the
    # sanitizers' options and more time for the instrumented code.
    gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 120
      PROPERTIES TIMEOUT 900)
    # The environment is a list, which the discovery would split into words: a second file, read by
    # ctest after the discovered cases, sets it on every case of the program, and the program's name
    # as their label (`ctest -L` runs the cases of the programs it names).
    set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cmake")
    file(WRITE "${include_file}"
      "if(${name}_TESTS)\n"
      "  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS ${name} ENVIRONMENT\n"
      "    \"QT_QPA_PLATFORM=offscreen;${FQ_SANITIZER_ENVIRONMENT}\")\n"
      "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
  elseif(ARG_DATES)
    # the cases of dates apart from the others, so that each case is registered once
    if(NOT ARG_DATES STREQUAL "*")
      gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        TEST_FILTER "-${ARG_DATES}"
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
    endif()
    gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      TEST_FILTER "${ARG_DATES}"
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300 LABELS dates)
  else()
    gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
  endif()
endfunction()

# fq_test_environment(<test>...): the environment of tests that ctest runs as commands of their own
# (not the cases of fq_add_gtest), and of the programs they start: headless, and in the sanitized
# builds the sanitizers' options and leak suppressions, as every case of a test program has them.
function(fq_test_environment)
  set_tests_properties(${ARGN} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${FQ_SANITIZER_ENVIRONMENT}")
endfunction()

# fq_add_bench(<name> SOURCES ... LIBS ...): a Google Benchmark program under build/bench.
function(fq_add_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench")
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
  fq_use_precompiled_headers(${name})
endfunction()
