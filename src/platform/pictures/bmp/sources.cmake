# The decoder's sources, for its library and for the builds that compile it
# again (under sanitizers, for the fuzzers).
set(PIXMORA_BMP_SOURCES bitmap_decoder.cpp bitmap_header.cpp bitmap_huffman.cpp bitmap_icon.cpp bitmap_rle.cpp
    bitmap_rows.cpp)
list(TRANSFORM PIXMORA_BMP_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
