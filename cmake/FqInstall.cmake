# The installation (`cmake --install build --prefix <prefix>`, with DESTDIR for a staging folder):
#   <prefix>/lib/fq/                          the program folder: fq, FqValidXml, fqsqlite.so, the
#                                             shared libraries the programs load, the template, the
#                                             sample project, Schema/, help/ and reports/
#   <prefix>/bin/fq                           a link to the program of the program folder
#   <prefix>/share/applications/de.zeph.FQ.desktop (which names <prefix>/bin/fq by its whole path),
#   the icon (share/icons/hicolor) and the type of the project files
#   (share/mime/packages/de.zeph.FQ.xml): data/desktop/CMakeLists.txt
# The program finds its folder through the link (the executable's own path), and with it the template,
# the schemas, the help and the reports, as it finds them in build/bin/. The installed programs and
# libraries find their libraries through the RUNPATH $ORIGIN (CMAKE_INSTALL_RPATH, set before the
# targets are made), never in the build folder.
#
# The data folders install what they copy into build/bin/ beside their copy rules, into
# FQ_INSTALL_PROGRAM_DIR.

# The shared libraries and modules of this project that <target> loads, directly or through other
# targets, appended to the list <out>.
function(fq_collect_shared_libraries target out)
  set(found ${${out}})
  set(pending ${target})
  set(seen "")
  while(pending)
    list(POP_FRONT pending current)
    if(current IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(aliased ${current} ALIASED_TARGET)
    if(aliased)
      set(current ${aliased})
    endif()
    get_target_property(imported ${current} IMPORTED)
    if(imported)
      continue()
    endif()
    get_target_property(type ${current} TYPE)
    if(type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "MODULE_LIBRARY")
      list(APPEND found ${current})
    endif()
    set(links "")
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${current} LINK_LIBRARIES)
      if(direct)
        list(APPEND links ${direct})
      endif()
    endif()
    get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
    if(interface)
      list(APPEND links ${interface})
    endif()
    foreach(link IN LISTS links)
      # a static library's private links are named $<LINK_ONLY:...>
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
      if(TARGET ${link})
        list(APPEND pending ${link})
      endif()
    endforeach()
  endwhile()
  list(REMOVE_DUPLICATES found)
  set(${out} ${found} PARENT_SCOPE)
endfunction()

set(fq_installed_programs fq FqValidXml)
set(fq_installed_libraries "")
foreach(program IN LISTS fq_installed_programs ITEMS fqsqlite)
  fq_collect_shared_libraries(${program} fq_installed_libraries)
endforeach()

install(TARGETS ${fq_installed_programs} RUNTIME DESTINATION "${FQ_INSTALL_PROGRAM_DIR}")
install(TARGETS ${fq_installed_libraries} LIBRARY DESTINATION "${FQ_INSTALL_PROGRAM_DIR}")

# <prefix>/bin/fq: a relative link, so that the installation can be moved (and staged in DESTDIR).
file(RELATIVE_PATH fq_link_target "/${FQ_INSTALL_BIN_DIR}" "/${FQ_INSTALL_PROGRAM_DIR}/fq")
install(CODE "
  set(fq_link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${FQ_INSTALL_BIN_DIR}/fq\")
  message(STATUS \"Installing: \${fq_link} -> ${fq_link_target}\")
  file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${FQ_INSTALL_BIN_DIR}\")
  file(REMOVE \"\${fq_link}\")
  file(CREATE_LINK \"${fq_link_target}\" \"\${fq_link}\" SYMBOLIC)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${fq_link}\")")

# Everything the installation copies from the build folder, for the targets that need it installed
# (the test of the installation).
add_custom_target(fq_installable)
add_dependencies(fq_installable ${fq_installed_programs} ${fq_installed_libraries} fq_template fq_sample)
