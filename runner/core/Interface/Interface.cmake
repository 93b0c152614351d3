# The interface game code is written against, as a build-time boundary.
# The headers of this folder and the core headers they include (followed transitively) are linked
# into a staging folder; a game target that links an interface made by zb_add_game_interface gets
# only that folder and its generated GameIds.h on its include path, so any other runner header
# fails to compile there. Rerun by CMake when one of those headers changes.

function(zb_stage_game_interface)
  set(stage ${CMAKE_BINARY_DIR}/game_interface/include)
  file(GLOB todo CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/runner/core/Interface/*.h)
  set(seen "")
  while(todo)
    list(POP_FRONT todo header)
    if(header IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${header})
    file(STRINGS ${CMAKE_SOURCE_DIR}/${header} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"runner/[^\"]+\"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[^\"]*\"(runner/[^\"]+)\".*$" "\\1" inc "${line}")
      list(APPEND todo ${inc})
    endforeach()
  endwhile()
  file(REMOVE_RECURSE ${stage})
  foreach(header IN LISTS seen)
    get_filename_component(dir ${stage}/${header} DIRECTORY)
    file(MAKE_DIRECTORY ${dir})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${header} ${stage}/${header} SYMBOLIC)
    set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${header})
  endforeach()
endfunction()

# zb_add_game_interface(name IDS_DIR dir [DEPENDS target])
# An INTERFACE target for game code: the staged headers, the folder of its GameIds.h, and the core
# to link (its include path not passed on). DEPENDS names the target that generates GameIds.h.
function(zb_add_game_interface name)
  cmake_parse_arguments(I "" "IDS_DIR;DEPENDS" "" ${ARGN})
  add_library(${name} INTERFACE)
  target_include_directories(${name} INTERFACE ${CMAKE_BINARY_DIR}/game_interface/include ${I_IDS_DIR})
  target_link_libraries(${name} INTERFACE $<LINK_ONLY:zb_core>)
  if(I_DEPENDS)
    add_dependencies(${name} ${I_DEPENDS})
  endif()
endfunction()
