# Include roots that hold just what a target offers. Each root mirrors the
# paths below src/ ("platform/controls/menu.h") with a link to each file, so
# an include reads the same from every target, yet a target finds only the
# headers of the roots it was given. A root links files, never a folder:
# from a linked folder ".." leads into src/ itself, where every header is in
# reach; from a folder of links it stays in the root. For the same reason
# src/ itself is no include root.
set(PIXMORA_INCLUDE_ROOTS ${CMAKE_BINARY_DIR}/include-roots)
cmake_path(SET PIXMORA_SOURCES NORMALIZE ${CMAKE_CURRENT_LIST_DIR}/../src)

# Makes `root` anew, holding the given files (relative to src/).
function(pixmora_include_root root)
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root})
  foreach(path IN LISTS ARGN)
    if(NOT EXISTS ${PIXMORA_SOURCES}/${path})
      message(FATAL_ERROR "include root ${root}: no src/${path}")
    endif()
    if(IS_DIRECTORY ${PIXMORA_SOURCES}/${path})
      message(FATAL_ERROR "include root ${root}: src/${path} is a folder; link its files one by one")
    endif()
    get_filename_component(parent ${root}/${path} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${PIXMORA_SOURCES}/${path} ${root}/${path} SYMBOLIC)
  endforeach()
endfunction()

# Sets `out` to the headers directly in `folder` (relative to src/, as is
# each header). Where a header sits is its one declaration: a header added,
# moved or removed changes the roots at the next build.
function(pixmora_folder_headers out folder)
  file(GLOB headers CONFIGURE_DEPENDS RELATIVE ${PIXMORA_SOURCES} ${PIXMORA_SOURCES}/${folder}/*.h)
  set(${out} ${headers} PARENT_SCOPE)
endfunction()
