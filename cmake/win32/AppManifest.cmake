# glintrex_add_manifest(target app-name execution-level): embeds the
# application manifest (common controls 6, DPI awareness, execution level).
function(glintrex_add_manifest target app level)
  set(GLINTREX_APP ${app})
  set(GLINTREX_EXECUTION_LEVEL ${level})
  set(GLINTREX_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/${target}.manifest)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/win32/app.manifest.in ${GLINTREX_MANIFEST} @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/win32/app.rc.in ${CMAKE_CURRENT_BINARY_DIR}/${target}_manifest.rc @ONLY)
  target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${target}_manifest.rc)
endfunction()
