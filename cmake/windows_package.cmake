# The Windows release archive: build/<preset>/package/zorvane-VERSION-win32.zip
# with both programs, the README for Windows users, zorvane-file's manual as
# text (rendered from its man page with groff), the zone files --zone reads
# (zoneinfo/) and SHA256SUMS.
set(ZORVANE_PACKAGE_DIR ${CMAKE_BINARY_DIR}/package)
if(NOT CMAKE_SIZEOF_VOID_P EQUAL 4)
  return()  # the release holds the 32-bit programs only
endif()
add_custom_target(windows-package
  COMMAND ${ZORVANE_PYTHON} ${PROJECT_SOURCE_DIR}/tools/release/make_windows_zip.py
          --version ${ZORVANE_VERSION} --out ${ZORVANE_PACKAGE_DIR}
          --readme ${PROJECT_SOURCE_DIR}/packaging/README.txt
          --manual ${PROJECT_SOURCE_DIR}/cli/zorvane-file.1
          --zoneinfo ${ZORVANE_ZONEINFO}
          $<TARGET_FILE:Zorvane> $<TARGET_FILE:zorvane-file>
  DEPENDS Zorvane zorvane-file ${PROJECT_SOURCE_DIR}/packaging/README.txt
          ${PROJECT_SOURCE_DIR}/cli/zorvane-file.1
  COMMENT "Packing the Windows release archive"
  VERBATIM)
