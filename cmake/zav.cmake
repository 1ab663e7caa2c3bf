# A static library of the program from every .cpp in the calling directory.
# Circular calls between subsystems are allowed: the program links them as a group.
function(zav_subsystem name)
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  list(FILTER _srcs EXCLUDE REGEX "/main\\.cpp$")
  list(FILTER _srcs EXCLUDE REGEX "/HooksAtLoad\\.cpp$")
  if(NOT _srcs)
    set(_srcs ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${_srcs})
  # Every subsystem sees the headers of every other one.
  target_include_directories(${name} PUBLIC
    ${CMAKE_SOURCE_DIR}/Source/Core ${CMAKE_SOURCE_DIR}/Source/Core/Base ${CMAKE_SOURCE_DIR}/Source/Screen ${CMAKE_SOURCE_DIR}/Source/Host
    ${CMAKE_SOURCE_DIR}/Source/Transactions ${CMAKE_SOURCE_DIR}/Source/Print ${CMAKE_SOURCE_DIR}/Source/Menus
    ${CMAKE_SOURCE_DIR}/Source/Menus/Links)
  target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()
