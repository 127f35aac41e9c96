# Installs the build into fresh prefixes and checks what the About box needs
# there: the icon in the theme at every size, and a registry hive exactly when
# the installing machine has a system-information program.
set(base ${BUILD_DIR}/about-install-check)
file(REMOVE_RECURSE ${base})

# Installs with only `search_path` as PATH: that is all the install looks at
# for a system-information program.
function(install_into prefix search_path)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env "PATH=${search_path}"
                          ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
                  RESULT_VARIABLE installed OUTPUT_VARIABLE report ERROR_VARIABLE report)
  if(NOT installed EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${installed}\n${report}")
  endif()
endfunction()

function(stand_in path)
  file(WRITE ${path} "#!/bin/sh\n")
  file(CHMOD ${path} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE WORLD_READ WORLD_EXECUTE)
endfunction()

# No system-information program: the icons, and no hive.
file(MAKE_DIRECTORY ${base}/nothing)
install_into(${base}/without ${base}/nothing)
foreach(size 16 32 48 64 128 256)
  set(icon ${base}/without/share/icons/hicolor/${size}x${size}/apps/pixmora.png)
  if(NOT EXISTS ${icon})
    message(FATAL_ERROR "not installed: ${icon}")
  endif()
  # A PNG whose header gives the folder's size both ways.
  file(READ ${icon} head HEX LIMIT 24)
  math(EXPR side "0x10000 + ${size}" OUTPUT_FORMAT HEXADECIMAL)  # 0x10010 for 16
  string(REPLACE "0x1" "0000" side "${side}")                     # 00000010, as the header has it
  if(NOT head STREQUAL "89504e470d0a1a0a0000000d49484452${side}${side}")
    message(FATAL_ERROR "${icon} is not a ${size} x ${size} PNG: ${head}")
  endif()
endforeach()
set(scalable ${base}/without/share/icons/hicolor/scalable/apps/pixmora.svg)
file(READ ${scalable} svg LIMIT 200)
if(NOT svg MATCHES "^<svg xmlns=\"http://www.w3.org/2000/svg\"")
  message(FATAL_ERROR "not installed, or not an SVG: ${scalable}")
endif()
set(hive_path etc/xdg/Pixmora/HKEY_LOCAL_MACHINE.reg)
if(EXISTS ${base}/without/${hive_path})
  message(FATAL_ERROR "a hive was installed on a machine without a system-information program")
endif()

# Two programs in a folder whose name the export must escape: the hive names
# the preferred one, quoted.
set(tools "${base}/sys \"info\" tools")
file(MAKE_DIRECTORY ${tools})
stand_in(${tools}/gnome-system-monitor)
stand_in(${tools}/kinfocenter)
install_into(${base}/with ${tools})
set(hive ${base}/with/${hive_path})
if(NOT EXISTS ${hive})
  message(FATAL_ERROR "no hive installed beside a system-information program")
endif()
file(READ ${hive} text)
string(REPLACE "\\" "\\\\" escaped "${tools}/kinfocenter")
string(REPLACE "\"" "\\\"" escaped "${escaped}")
set(expected "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools\\MSINFO]\n\"PATH\"=\"${escaped}\"\n")
if(NOT text STREQUAL expected)
  message(FATAL_ERROR "hive:\n${text}\nexpected:\n${expected}")
endif()
execute_process(COMMAND stat -c %a ${hive} OUTPUT_VARIABLE mode OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT mode STREQUAL "644")
  message(FATAL_ERROR "the hive must be readable by every user: mode ${mode}")
endif()

# A hive the administrator has changed survives the next install.
file(WRITE ${hive} "REGEDIT4\n\n; edited\n")
install_into(${base}/with ${tools})
file(READ ${hive} text)
if(NOT text STREQUAL "REGEDIT4\n\n; edited\n")
  message(FATAL_ERROR "the next install wrote over an edited hive")
endif()
file(REMOVE_RECURSE ${base})
