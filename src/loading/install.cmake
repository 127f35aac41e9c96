# The desktop entry: file managers offer "Open with Pixmora" for bitmaps and
# hand the file over as `pixmora FILE`.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/pixmora.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

