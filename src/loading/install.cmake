# The desktop entry: file managers offer "Open with Pixmora" for bitmaps and
# hand the file over as `pixmora FILE`.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/pixmora.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

if(BUILD_TESTING)
  find_program(DESKTOP_FILE_VALIDATE desktop-file-validate REQUIRED)
  add_test(NAME loading.desktop_entry
    COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR} -DVALIDATE=${DESKTOP_FILE_VALIDATE}
            -P ${CMAKE_SOURCE_DIR}/tests/loading/desktop_entry_check.cmake)
  set_tests_properties(loading.desktop_entry PROPERTIES TIMEOUT 120 LABELS loading)
endif()
