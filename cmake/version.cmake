# The version of the product is the one its version record carries: read
# from the resource script, so that there is one place to change it.
set(_zorvane_rc ${PROJECT_SOURCE_DIR}/res/Zorvane.rc)
file(STRINGS ${_zorvane_rc} _zorvane_version_line REGEX "VALUE \"ProductVersion\"")
string(REGEX MATCH "[0-9]+\\.[0-9]+\\.[0-9]+\\.[0-9]+" ZORVANE_VERSION "${_zorvane_version_line}")
if(NOT ZORVANE_VERSION)
  message(FATAL_ERROR "no ProductVersion in ${_zorvane_rc}")
endif()
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_zorvane_rc})
# Every program that prints it (zorvane-file, and builds of its sources for
# tests) sees the same ZORVANE_VERSION.
add_compile_definitions(ZORVANE_VERSION="${ZORVANE_VERSION}")
