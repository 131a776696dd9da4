# Checks the includes of every source under SOURCE_ROOT against the layer
# rule, and fails naming the rule that an include breaks:
#
#   cmake -DSOURCE_ROOT=<src> "-DRULE=<folder>:<seen>,<seen>... ..." -P check_layer_includes.cmake
#
# RULE gives, for each folder of SOURCE_ROOT, the folders its sources may
# include (itself among them), entries apart by blanks. An include that
# names a folder of the rule, or that climbs out of its folder with "../",
# must name one its own folder may see; a "../" into a folder it may see is
# refused too, as the build resolves includes from the layers' roots only.

cmake_minimum_required(VERSION 3.25)

if(NOT DEFINED SOURCE_ROOT OR NOT DEFINED RULE)
  message(FATAL_ERROR "usage: cmake -DSOURCE_ROOT=<src> -DRULE=<rule> -P check_layer_includes.cmake")
endif()

string(REPLACE " " ";" entries "${RULE}")
set(folders "")
foreach(entry ${entries})
  string(REPLACE ":" ";" parts "${entry}")
  list(GET parts 0 folder)
  list(GET parts 1 seen)
  string(REPLACE "," ";" seen_${folder} "${seen}")
  list(APPEND folders ${folder})
endforeach()

# "a, b and c"
function(spoken_list out)
  set(items ${ARGN})
  list(POP_BACK items last)
  if(items)
    list(JOIN items ", " head)
    set(${out} "${head} and ${last}" PARENT_SCOPE)
  else()
    set(${out} "${last}" PARENT_SCOPE)
  endif()
endfunction()

# The 1-based number of the first line of `file` that holds `text`.
function(line_number out file text)
  file(READ "${file}" content)
  string(FIND "${content}" "${text}" at)
  string(SUBSTRING "${content}" 0 ${at} before)
  string(REGEX MATCHALL "\n" breaks "${before}")
  list(LENGTH breaks count)
  math(EXPR line "${count} + 1")
  set(${out} ${line} PARENT_SCOPE)
endfunction()

set(include_line "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"]")
file(GLOB_RECURSE sources RELATIVE "${SOURCE_ROOT}" "${SOURCE_ROOT}/*.h" "${SOURCE_ROOT}/*.cpp")
list(SORT sources)
set(breaches "")
foreach(source ${sources})
  string(REGEX MATCH "^[^/]+" folder "${source}")
  get_filename_component(source_dir "${source}" DIRECTORY)
  if(NOT folder IN_LIST folders)
    list(APPEND breaches "src/${source}: error: ${folder} is in no layer of the build's rule")
    continue()
  endif()
  spoken_list(seen_text ${seen_${folder}})
  file(STRINGS "${SOURCE_ROOT}/${source}" includes REGEX "${include_line}")
  foreach(directive ${includes})
    string(REGEX MATCH "${include_line}" _ "${directive}")
    set(quote "${CMAKE_MATCH_1}")
    set(path "${CMAKE_MATCH_2}")
    set(climbs FALSE)
    if(path MATCHES "(^|/)\\.\\.(/|$)")
      # Resolved as the compiler finds it: beside the source when a quoted
      # include is there, otherwise from the layers' root, where each folder
      # is src/<folder> itself, so "door/../court/x.h" is src/court/x.h.
      set(climbs TRUE)
      if(quote STREQUAL "\"" AND EXISTS "${SOURCE_ROOT}/${source_dir}/${path}")
        cmake_path(SET target NORMALIZE "${source_dir}/${path}")
      else()
        cmake_path(SET target NORMALIZE "${path}")
      endif()
    elseif(quote STREQUAL "\"" AND NOT path MATCHES "/")
      continue()  # a header beside the source
    else()
      set(target "${path}")
    endif()
    string(REGEX MATCH "^[^/]+" target_folder "${target}")
    if(target_folder STREQUAL "..")
      set(target_folder "a folder outside src")
    elseif(NOT climbs AND NOT target_folder IN_LIST folders)
      continue()  # not one of ours: a system or test header
    endif()
    if(NOT target_folder IN_LIST seen_${folder})
      set(breach "${folder} may not include ${target_folder} (${folder} includes only ${seen_text})")
    elseif(climbs)
      set(breach "no include goes through ../ (name the header from its layer: \"${target}\")")
    else()
      continue()
    endif()
    line_number(line "${SOURCE_ROOT}/${source}" "${directive}")
    list(APPEND breaches "src/${source}:${line}: error: ${breach}: ${directive}")
  endforeach()
endforeach()

if(breaches)
  foreach(breach ${breaches})
    message(NOTICE "${breach}")
  endforeach()
  message(FATAL_ERROR "Includes break the layer rule: see the lines above.")
endif()
