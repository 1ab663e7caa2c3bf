# zav_subsystem(NAME [DIRS dir...] LIBS lib...): a static library of the program
# from every .cpp and .c in the calling directory (or in DIRS). The library
# shows its own folders' headers and links the libraries below it, PUBLIC, so
# that whatever links it gets those too; it sees no header of a layer above.
function(zav_subsystem name)
  cmake_parse_arguments(S "" "" "DIRS;LIBS" ${ARGN})
  if(NOT S_DIRS)
    set(S_DIRS ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  set(_srcs)
  foreach(d ${S_DIRS})
    file(GLOB _found CONFIGURE_DEPENDS ${d}/*.cpp ${d}/*.c)
    list(APPEND _srcs ${_found})
  endforeach()
  list(FILTER _srcs EXCLUDE REGEX "/main\\.cpp$")
  list(FILTER _srcs EXCLUDE REGEX "/HooksAtLoad\\.cpp$")
  if(NOT _srcs)
    set(_srcs ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${_srcs})
  target_include_directories(${name} PUBLIC ${S_DIRS})
  target_link_libraries(${name} PUBLIC ${S_LIBS})
endfunction()
