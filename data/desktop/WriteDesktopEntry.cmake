# Run at installation (install(CODE) of data/desktop/CMakeLists.txt): writes the desktop entry
# <prefix>/<fq_applications_dir>/de.zeph.FQ.desktop from fq_desktop_template, its Exec line naming
# the installed program by its whole path, <prefix>/<fq_program>, so that a file manager or a menu
# starts it also where <prefix>/bin is not on the PATH. The prefix is the one of the installation
# (cmake --install --prefix), without DESTDIR: a staged installation names the program where it
# will stand once the package is installed.
#
# The path is one argument of the Exec line: quoted where it holds a character that the desktop
# entry's rules reserve, with ", `, $ and \ escaped inside the quotes, % doubled, and then, as in
# every text value of a desktop entry, each \ written as \\.
cmake_path(ABSOLUTE_PATH CMAKE_INSTALL_PREFIX NORMALIZE OUTPUT_VARIABLE fq_desktop_prefix)
string(REGEX REPLACE "/$" "" fq_desktop_prefix "${fq_desktop_prefix}")
set(fq_desktop_program "${fq_desktop_prefix}/${fq_program}")
if(fq_desktop_program MATCHES "[\r\n]")
  message(FATAL_ERROR "The desktop entry cannot name a program whose path holds a line end: ${fq_desktop_program}")
endif()
set(FQ_DESKTOP_EXEC "${fq_desktop_program}")
if(FQ_DESKTOP_EXEC MATCHES "[ \t\"'\\\\><~|&;$*?#()`]")
  string(REPLACE "\\" "\\\\" FQ_DESKTOP_EXEC "${FQ_DESKTOP_EXEC}")
  string(REPLACE "\"" "\\\"" FQ_DESKTOP_EXEC "${FQ_DESKTOP_EXEC}")
  string(REPLACE "`" "\\`" FQ_DESKTOP_EXEC "${FQ_DESKTOP_EXEC}")
  string(REPLACE "$" "\\$" FQ_DESKTOP_EXEC "${FQ_DESKTOP_EXEC}")
  set(FQ_DESKTOP_EXEC "\"${FQ_DESKTOP_EXEC}\"")
endif()
string(REPLACE "%" "%%" FQ_DESKTOP_EXEC "${FQ_DESKTOP_EXEC}")
string(REPLACE "\\" "\\\\" FQ_DESKTOP_EXEC "${FQ_DESKTOP_EXEC}")

set(fq_desktop_entry "$ENV{DESTDIR}${fq_desktop_prefix}/${fq_applications_dir}/de.zeph.FQ.desktop")
message(STATUS "Installing: ${fq_desktop_entry} (Exec=${FQ_DESKTOP_EXEC})")
configure_file("${fq_desktop_template}" "${fq_desktop_entry}" @ONLY)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${fq_desktop_entry}")
