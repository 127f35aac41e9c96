# Refuses a quoted include that climbs out of its folder ("../"): through
# such a path program code would reach any header of the layer, whatever
# include roots its target has. DIRS: the folders to read.
set(refused "")
foreach(dir IN LISTS DIRS)
  file(GLOB_RECURSE files ${dir}/*.cpp ${dir}/*.h)
  foreach(file IN LISTS files)
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS lines)
      if(line MATCHES "\"(\\.\\./|/)|/\\.\\./")
        string(APPEND refused "\n  ${file}: ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()
if(refused)
  message(FATAL_ERROR "includes that reach past the folder's include roots:${refused}")
endif()
message(STATUS "every include goes through an include root")
