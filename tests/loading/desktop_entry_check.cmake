# Installs the build into a fresh prefix and checks that the program and a
# valid desktop entry naming it land where desktops look for them.
set(prefix ${BUILD_DIR}/desktop-entry-prefix)
file(REMOVE_RECURSE ${prefix})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
                RESULT_VARIABLE installed OUTPUT_QUIET)
if(NOT installed EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${installed}")
endif()

foreach(path bin/pixmora share/applications/pixmora.desktop)
  if(NOT EXISTS ${prefix}/${path})
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endforeach()
execute_process(COMMAND ${prefix}/bin/pixmora --version RESULT_VARIABLE ran OUTPUT_QUIET ERROR_QUIET)
if(NOT ran EQUAL 0)
  message(FATAL_ERROR "the installed bin/pixmora does not run: ${ran}")
endif()

set(entry ${prefix}/share/applications/pixmora.desktop)
execute_process(COMMAND ${VALIDATE} ${entry} RESULT_VARIABLE valid OUTPUT_VARIABLE report ERROR_VARIABLE report)
if(NOT valid EQUAL 0 OR report MATCHES "error")
  message(FATAL_ERROR "desktop-file-validate: ${report}")
endif()

# What the file manager relies on: how to start the program and for which files.
# The values hold semicolons, which CMake lists would split: search the text.
file(READ ${entry} text)
function(expect_line line)
  string(FIND "${text}" "\n${line}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "missing line: ${line}")
  endif()
endfunction()
expect_line("Name=Pixmora")
expect_line("Name[ja]=ピクスモラ")
expect_line("Exec=pixmora %f")
expect_line("Icon=pixmora")
expect_line("Categories=Graphics;Viewer;Qt;")
expect_line("MimeType=image/bmp;image/x-bmp;image/x-ms-bmp;image/x-win-bitmap;")
file(REMOVE_RECURSE ${prefix})
