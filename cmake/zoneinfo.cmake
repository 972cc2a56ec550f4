# Windows keeps no IANA zones: a Windows program that reads zone rules
# (--zone, os::ZoneInfoFolder) finds the build machine's TZif files in a
# zoneinfo folder beside it.
set(ZORVANE_ZONEINFO /usr/share/zoneinfo CACHE PATH "the TZif zone files put beside the Windows programs that read them")
function(zorvane_zoneinfo_beside target)
  if(NOT WIN32)
    return()
  endif()
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}-zoneinfo.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${ZORVANE_ZONEINFO} $<TARGET_FILE_DIR:${target}>/zoneinfo
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    COMMENT "Putting the zone files beside ${target}"
    VERBATIM)
  add_custom_target(${target}-zoneinfo ALL DEPENDS ${stamp})
endfunction()
