# The program's icon in the desktop's icon theme, at the sizes desktops ask
# for and as shapes for any other; the desktop entry and the windows name it
# "pixmora".
foreach(size 16 32 48 64 128 256)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/icon/pixmora-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME pixmora.png)
endforeach()
install(FILES ${CMAKE_CURRENT_LIST_DIR}/icon/pixmora.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The hive that tells the About box where the system-information program is.
# Whether this machine has one is decided when installing, not when building.
# It is a component of its own: a package is built on one machine and
# installed on others, so the package leaves it out and writes the hive
# when it is installed instead.
include(${CMAKE_CURRENT_LIST_DIR}/sysinfo_programs.cmake)
install(CODE "set(PIXMORA_HIVE_STAGING \"${CMAKE_CURRENT_BINARY_DIR}/about-hive\")
set(PIXMORA_BUILT_PREFIX \"${CMAKE_INSTALL_PREFIX}\")
set(PIXMORA_BUILT_SYSCONFDIR \"${CMAKE_INSTALL_FULL_SYSCONFDIR}\")
set(PIXMORA_SYSINFO_PROGRAMS \"${PIXMORA_SYSINFO_PROGRAMS}\")" COMPONENT hive)
install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/install_hive.cmake COMPONENT hive)

