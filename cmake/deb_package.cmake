# The Debian package of zorvane-file: build/<preset>/package/
# zorvane-file_VERSION-1_ARCH.deb, from what `cmake --install` puts under /usr.
if(NOT CMAKE_BUILD_TYPE STREQUAL "Release" OR ZORVANE_SANITIZE)
  return()  # only an optimised build without sanitizers is packaged
endif()
add_custom_target(deb-package
  COMMAND ${ZORVANE_PYTHON} ${PROJECT_SOURCE_DIR}/tools/release/make_deb.py
          --version ${ZORVANE_VERSION} --build ${CMAKE_BINARY_DIR} --out ${CMAKE_BINARY_DIR}/package
  DEPENDS zorvane-file
  COMMENT "Packing the Debian package of zorvane-file"
  VERBATIM)
