# What `cmake --install` puts in place on Linux: the two GTK programs, the
# command-line tools, the encoder library and the desktop entries.
#
#   <prefix>/bin/             airtally, layerforge, airtally-cli, layerforge-cli, recdb
#   <prefix>/lib/<multiarch>/orvo/  libvendle2.so, the converter's encoder
#                              library (private; <libdir>/orvo without multiarch)
#   <prefix>/share/applications/  airtally.desktop, layerforge.desktop
#   <prefix>/share/icons/hicolor/  the programs' icons: scalable/apps/<program>.svg
#                                  and <size>x<size>/apps/<program>.png
#
# The converter looks for the encoder library in its own folder first and
# then by name through the loader, which searches the program's run path:
# $ORIGIN/../<that folder>. Runs once, at the end of the top directory, when
# every target exists.
include_guard(GLOBAL)
include(GNUInstallDirs)

# The private library's folder is below the multiarch folder where there is
# one (lib/x86_64-linux-gnu/orvo): the loader's cache has no business with it,
# and a package then triggers no ldconfig run for it.
if(CMAKE_LIBRARY_ARCHITECTURE)
  set(ORVO_PRIVATE_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE}/orvo)
else()
  set(ORVO_PRIVATE_LIBDIR ${CMAKE_INSTALL_LIBDIR}/orvo)
endif()

foreach(program airtally_gtk layerforge_gtk airtally-cli layerforge-cli recdb_tool)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

if(TARGET vendle2)
  install(TARGETS vendle2 LIBRARY DESTINATION ${ORVO_PRIVATE_LIBDIR})
  foreach(program layerforge_gtk layerforge-cli)
    if(TARGET ${program})
      set_target_properties(${program} PROPERTIES INSTALL_RPATH "$ORIGIN/../${ORVO_PRIVATE_LIBDIR}")
    endif()
  endforeach()
endif()

foreach(program airtally layerforge)
  if(TARGET ${program}_gtk)
    install(FILES ${CMAKE_CURRENT_LIST_DIR}/${program}.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    get_filename_component(icons ${CMAKE_CURRENT_LIST_DIR}/../icons ABSOLUTE)
    install(FILES ${icons}/${program}.svg
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
    foreach(size 16 32 48 64 128 256)
      install(FILES ${icons}/${program}-${size}.png
              DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
              RENAME ${program}.png)
    endforeach()
  endif()
endforeach()
