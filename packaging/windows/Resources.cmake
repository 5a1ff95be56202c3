# The Windows programs' resources: the icon, made from the Debian package's
# hicolor PNGs, and the version information Explorer shows.
enable_language(RC)

set(VELKOR_ICON ${PROJECT_BINARY_DIR}/Velkor.ico)
set(icon_pngs)
foreach(size 16 32 48 256)
  list(APPEND icon_pngs ${PROJECT_SOURCE_DIR}/src/ui/resources/Project1-${size}.png)
endforeach()
add_custom_command(OUTPUT ${VELKOR_ICON}
  COMMAND ${PROJECT_SOURCE_DIR}/tools/windows/make-ico ${VELKOR_ICON} ${icon_pngs}
  DEPENDS ${PROJECT_SOURCE_DIR}/tools/windows/make-ico ${icon_pngs} VERBATIM)
# Made here, used by the programs' folders.
add_custom_target(velkor_icon DEPENDS ${VELKOR_ICON})

# velkor_windows_resources(TARGET DESCRIPTION): the icon and the version
# information, with DESCRIPTION as the file's description, in TARGET's .exe.
function(velkor_windows_resources target description)
  set(VELKOR_RC_NAME ${target})
  set(VELKOR_RC_DESCRIPTION ${description})
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/version.rc.in ${rc} @ONLY)
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${VELKOR_ICON})
  target_sources(${target} PRIVATE ${rc})
  add_dependencies(${target} velkor_icon)
endfunction()
