# A Debian package made by CPack from the install rules:
#   cmake --build build --target package   ->   build/pixmora_1.0.0_amd64.deb
# Included from the top CMakeLists.txt.

# Who answers for the package; its control file and changelog name them.
set(PIXMORA_PACKAGE_MAINTAINER "Pixmora maintainers <maintainers@users.noreply.c-seed-3126af23.example>"
    CACHE STRING "Maintainer named in the package")
# The program's own version, without the build number.
set(PIXMORA_PACKAGE_VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pixmora)
set(CPACK_PACKAGE_VERSION ${PIXMORA_PACKAGE_VERSION})
set(CPACK_PACKAGE_VENDOR "The Pixmora developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "viewer for Windows bitmap files")
# Read here: CPack would write the apostrophes of a description file it reads
# itself as XML entities.
file(READ ${CMAKE_CURRENT_LIST_DIR}/debian/description CPACK_DEBIAN_PACKAGE_DESCRIPTION)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${PIXMORA_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

# Everything but the hive component, which an install on the building
# machine writes for that machine; the maintainer scripts write it on the
# machine the package is installed on.
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};Unspecified;/")

# The libraries the programs link come from dpkg-shlibdeps. What they load
# at run time without linking it: a font with the menus' Japanese glyphs
# (without one every caption is a row of empty boxes), and, recommended,
# Qt's Wayland platform (without it a Wayland session runs the viewer
# through XWayland) and Qt's Japanese translations of its own buttons.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic | fonts-japanese-gothic")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, qt6-translations-l10n")

# The maintainer scripts that write and remove the hive.
set(PIXMORA_HIVE /etc/xdg/Pixmora/HKEY_LOCAL_MACHINE.reg)
set(PIXMORA_HIVE_SUM /var/lib/pixmora/HKEY_LOCAL_MACHINE.reg.md5sum)
include(${PROJECT_SOURCE_DIR}/src/about/sysinfo_programs.cmake)
list(JOIN PIXMORA_SYSINFO_PROGRAMS " " PIXMORA_SYSINFO_NAMES)
set(control ${CMAKE_BINARY_DIR}/packaging/control)
# The functions both scripts share, written into each of them.
set(hive_state ${CMAKE_CURRENT_LIST_DIR}/debian/hive_state.sh)
file(READ ${hive_state} PIXMORA_HIVE_STATE)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${hive_state})
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/postinst.in ${control}/postinst @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/postrm.in ${control}/postrm @ONLY)
# A system-information program installed after the viewer is found too:
# dpkg runs the postinst when a package brings one of these files.
set(triggers "")
foreach(name IN LISTS PIXMORA_SYSINFO_PROGRAMS)
  string(APPEND triggers "interest-noawait /usr/bin/${name}\n")
endforeach()
file(CONFIGURE OUTPUT ${control}/triggers CONTENT "${triggers}")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${control}/postinst ${control}/postrm ${control}/triggers)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
