# Windows resources of the programs and the encoder library: a version
# resource from the project's version, the manifest of
# packaging/windows/orvo.manifest.in (executables only) and the program's icon
# as its first icon resource when packaging/icons/<icon>.ico exists. Compiled
# by windres (CMake's RC language).
include_guard(GLOBAL)

# orvo_add_windows_resources(TARGET FILE DESCRIPTION [ICON name])
function(orvo_add_windows_resources target file description)
  if(NOT TARGET ${target})
    return()
  endif()
  cmake_parse_arguments(ARG "" "ICON" "" ${ARGN})
  set(ORVO_RC_NAME ${target})
  set(ORVO_RC_FILE ${file})
  set(ORVO_RC_DESCRIPTION ${description})
  set(ORVO_RC_VERSION_DOTS
      "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
  set(ORVO_RC_VERSION_COMMAS
      "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")
  set(folder ${CMAKE_BINARY_DIR}/resources/${target})
  set(ORVO_RC_ICON "")
  set(ORVO_RC_MANIFEST "")
  set(depends "")
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    set(ORVO_RC_FILETYPE VFT_APP)
    set(icon ${PROJECT_SOURCE_DIR}/packaging/icons/${ARG_ICON}.ico)
    if(ARG_ICON AND EXISTS ${icon})
      # The first icon resource is the one the shell shows for the file.
      set(ORVO_RC_ICON "1 ICON \"${icon}\"\n")
      list(APPEND depends ${icon})
    endif()
    configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/orvo.manifest.in
                   ${folder}/${target}.manifest @ONLY)
    # 1 24: the process's manifest (CREATEPROCESS_MANIFEST_RESOURCE_ID, RT_MANIFEST).
    set(ORVO_RC_MANIFEST "1 24 \"${folder}/${target}.manifest\"\n")
    list(APPEND depends ${folder}/${target}.manifest)
  else()
    set(ORVO_RC_FILETYPE VFT_DLL)
  endif()
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/orvo.rc.in ${folder}/${target}.rc @ONLY)
  target_sources(${target} PRIVATE ${folder}/${target}.rc)
  if(depends)
    set_property(SOURCE ${folder}/${target}.rc TARGET_DIRECTORY ${target} APPEND PROPERTY
                 OBJECT_DEPENDS ${depends})
  endif()
endfunction()

orvo_add_windows_resources(Airtally Airtally.exe "Airtally log reports" ICON airtally)
orvo_add_windows_resources(Layerforge Layerforge.exe "Layerforge converter" ICON layerforge)
orvo_add_windows_resources(airtally-cli airtally-cli.exe "Airtally reports from the command line"
                           ICON airtally)
orvo_add_windows_resources(layerforge-cli layerforge-cli.exe "Layerforge converter for servers"
                           ICON layerforge)
orvo_add_windows_resources(recdb_tool recdb.exe "RXDB record database tool")
orvo_add_windows_resources(vendle2 Vendle2.Dll "Orvo MPEG-1 Layer II encoder library")
