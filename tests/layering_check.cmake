# Reads the includes of src/ and fails when a folder includes from a folder above it: each
# folder may include its own headers and those of the folders before it in this list. A new
# folder has to be placed here (and in the README's layout paragraph) before it may be used.
#   cmake -DSOURCE_DIR=<project> -P layering_check.cmake
set(layers platform fb config widgets calendar data cache company works reports print printdialogs update help app cli)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

set(faults "")
file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR}/src ${SOURCE_DIR}/src/*.cpp ${SOURCE_DIR}/src/*.h)
foreach(source IN LISTS sources)
  string(REGEX REPLACE "/.*" "" folder "${source}")
  if(folder STREQUAL source)
    continue() # a file directly under src/
  endif()
  list(FIND layers ${folder} own)
  if(own EQUAL -1)
    list(APPEND faults "src/${source}: the folder ${folder} has no place in the layer list")
    continue()
  endif()
  # "folder/x.h", <folder/x.h> and "../folder/x.h" all name the folder.
  file(STRINGS ${SOURCE_DIR}/src/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]+/")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">].*" "\\1" path "${line}")
    string(REGEX REPLACE "^(\\.\\.?/)+" "" path "${path}")
    string(REGEX REPLACE "/.*" "" target "${path}")
    list(FIND layers ${target} other)
    if(other EQUAL -1)
      continue() # not one of ours (a generated or third-party header)
    endif()
    if(other GREATER own)
      list(APPEND faults "src/${source} includes from ${target}, which sits above ${folder}")
    endif()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n" text)
  message(FATAL_ERROR "Includes that run up:\n${text}")
endif()
list(LENGTH sources count)
message(STATUS "${count} files of src/ include only downwards")
