# Runs at install time. When the installing machine has a system-information
# program, installs a registry hive that names it where the About box's
# System Info button looks first; without one nothing is installed, and the
# button says that system information is not available.
#
# Only the installing user's PATH is searched, in the order of preference
# that sysinfo_programs.cmake gives.
find_program(PIXMORA_SYSINFO_PROGRAM NAMES ${PIXMORA_SYSINFO_PROGRAMS})
if(NOT PIXMORA_SYSINFO_PROGRAM)
  message(STATUS "No system-information program found: no registry hive installed")
  return()
endif()

# Where the program reads it: below the system configuration folder it was
# built for, or, installed under another prefix, where GNUInstallDirs would
# put that folder for this one.
if(CMAKE_INSTALL_PREFIX STREQUAL PIXMORA_BUILT_PREFIX)
  set(sysconfdir ${PIXMORA_BUILT_SYSCONFDIR})
elseif(CMAKE_INSTALL_PREFIX MATCHES "^/(usr/?)?$")
  set(sysconfdir /etc)
elseif(CMAKE_INSTALL_PREFIX MATCHES "^/opt/")
  set(sysconfdir /etc${CMAKE_INSTALL_PREFIX})
else()
  set(sysconfdir ${CMAKE_INSTALL_PREFIX}/etc)
endif()
set(hive_dir ${sysconfdir}/xdg/Pixmora)
# A hive already there may have been edited by the administrator: keep it.
if(EXISTS "$ENV{DESTDIR}${hive_dir}/HKEY_LOCAL_MACHINE.reg")
  message(STATUS "Keeping: $ENV{DESTDIR}${hive_dir}/HKEY_LOCAL_MACHINE.reg")
  return()
endif()

# The export's quoted text escapes backslashes and quotes.
string(REPLACE "\\" "\\\\" path "${PIXMORA_SYSINFO_PROGRAM}")
string(REPLACE "\"" "\\\"" path "${path}")
# A folder of this install's own, so that two installs of one build side by
# side do not write the same file.
string(RANDOM LENGTH 12 tag)
set(staging ${PIXMORA_HIVE_STAGING}/${tag})
file(WRITE ${staging}/HKEY_LOCAL_MACHINE.reg
  "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools\\MSINFO]\n\"PATH\"=\"${path}\"\n")
# Readable by everyone, as the program runs as any user.
file(INSTALL ${staging}/HKEY_LOCAL_MACHINE.reg DESTINATION ${hive_dir}
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
file(REMOVE_RECURSE ${staging})
