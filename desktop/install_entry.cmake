# Run by `cmake --install`: writes the launcher and the menu entry with the
# paths of this installation and installs them.

function(pc_full_path out dir)
  if(IS_ABSOLUTE "${dir}")
    set(${out} "${dir}" PARENT_SCOPE)
  else()
    set(${out} "${CMAKE_INSTALL_PREFIX}/${dir}" PARENT_SCOPE)
  endif()
endfunction()

pc_full_path(libexecdir "${PC_LIBEXECDIR}")
pc_full_path(datadir "${PC_DATADIR}")
# The menu starts the window program directly: it never asks for a terminal command.
set(program "${libexecdir}/perpetual-calendar/perpetual-calendar-window")
set(launcher "${libexecdir}/perpetual-calendar/launcher")

# The program's path as one sh word.
string(REPLACE "'" "'\\''" quoted "${program}")
set(PC_PROGRAM_SH "'${quoted}'")

# The launcher's path as the Exec key's program: quoted where it holds a
# reserved character, then escaped as a desktop-entry string.
if(launcher MATCHES "^[A-Za-z0-9_./+,:=@-]+$")
  set(exec "${launcher}")
else()
  string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" exec "${launcher}")
  set(exec "\"${exec}\"")
  string(REPLACE "\\" "\\\\" exec "${exec}")
endif()
string(REPLACE "%" "%%" PC_LAUNCHER_EXEC "${exec}")

# One staging folder per destination, so installs from one build into
# different prefixes at the same time do not write over each other's files.
string(MD5 destination "$ENV{DESTDIR}|${CMAKE_INSTALL_PREFIX}")
set(stage "${PC_DESKTOP_STAGE_DIR}/${destination}")
configure_file("${PC_DESKTOP_SOURCE_DIR}/launcher.sh.in" "${stage}/launcher" @ONLY)
configure_file("${PC_DESKTOP_SOURCE_DIR}/perpetual-calendar.desktop.in"
               "${stage}/perpetual-calendar.desktop" @ONLY)

file(INSTALL "${stage}/launcher" DESTINATION "${libexecdir}/perpetual-calendar"
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
file(INSTALL "${stage}/perpetual-calendar.desktop" DESTINATION "${datadir}/applications")
file(REMOVE_RECURSE "${stage}")
