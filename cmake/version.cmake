# The version of the product is the one its version record carries: read
# from res/version.h, the one place it is set.
set(_zorvane_version_h ${PROJECT_SOURCE_DIR}/res/version.h)
set(ZORVANE_VERSION "")
foreach(_part MAJOR MINOR PATCH BUILD)
  file(STRINGS ${_zorvane_version_h} _zorvane_line REGEX "^#define ZORVANE_VERSION_${_part} [0-9]+$")
  string(REGEX MATCH "[0-9]+$" _zorvane_number "${_zorvane_line}")
  if(_zorvane_number STREQUAL "")
    message(FATAL_ERROR "no ZORVANE_VERSION_${_part} in ${_zorvane_version_h}")
  endif()
  if(ZORVANE_VERSION)
    string(APPEND ZORVANE_VERSION ".")
  endif()
  string(APPEND ZORVANE_VERSION ${_zorvane_number})
endforeach()
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_zorvane_version_h})
# Every program that prints it (zorvane-file, and builds of its sources for
# tests) sees the same ZORVANE_VERSION.
add_compile_definitions(ZORVANE_VERSION="${ZORVANE_VERSION}")
