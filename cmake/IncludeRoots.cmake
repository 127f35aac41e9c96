# Include roots that hold just what a target offers. Each root mirrors the
# paths below src/ ("platform/controls/menu.h") with links to the files
# themselves, so an include reads the same from every target, yet a target
# finds only the headers of the roots it was given. src/ itself is no
# include root: through it every header would be in reach.
set(PIXMORA_INCLUDE_ROOTS ${CMAKE_BINARY_DIR}/include-roots)

# Makes `root` anew, holding the given paths (relative to src/).
function(pixmora_include_root root)
  file(REMOVE_RECURSE ${root})
  foreach(path IN LISTS ARGN)
    if(NOT EXISTS ${PROJECT_SOURCE_DIR}/src/${path})
      message(FATAL_ERROR "include root ${root}: no src/${path}")
    endif()
    get_filename_component(parent ${root}/${path} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${path} ${root}/${path} SYMBOLIC)
  endforeach()
endfunction()
