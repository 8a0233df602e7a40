# The Linux build's release parts, included at the end of the top directory:
# the man pages of the command-line tools (made from their own --help at build
# time), the converter's systemd unit, the documents, the service test, and
# the Debian package (make package: cpack -G DEB in the build folder).
# The programs' own install rules are in install.cmake.
include_guard(GLOBAL)
include(GNUInstallDirs)

find_package(Python3 COMPONENTS Interpreter)

# Man pages. Not in sanitizer or fuzz builds, whose tools are not for release.
if(Python3_Interpreter_FOUND AND NOT ORVO_SANITIZE AND NOT ORVO_FUZZ)
  set(man_pages "")
  foreach(entry
      "airtally_gtk|airtally|the songs and spots reports of the radio play logs, in a window"
      "layerforge_gtk|layerforge|convert the audio files of a watched folder to MPEG-1 Layer II, in a window"
      "airtally-cli|airtally-cli|write the songs and spots reports of the radio play logs"
      "layerforge-cli|layerforge-cli|convert the audio files of a watched folder to MPEG-1 Layer II"
      "recdb_tool|recdb|look into RXDB files and move songs catalogues to and from text")
    string(REPLACE "|" ";" fields "${entry}")
    list(GET fields 0 target)
    list(GET fields 1 name)
    list(GET fields 2 summary)
    if(NOT TARGET ${target})
      continue()
    endif()
    set(page ${CMAKE_BINARY_DIR}/man/${name}.1.gz)
    add_custom_command(OUTPUT ${page}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
      COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/make_man_page.py
              $<TARGET_FILE:${target}> ${name} "${summary}" ${page}
      DEPENDS ${target} ${CMAKE_CURRENT_LIST_DIR}/make_man_page.py
      COMMENT "Man page of ${name}"
      VERBATIM)
    list(APPEND man_pages ${page})
  endforeach()
  add_custom_target(orvo_man_pages ALL DEPENDS ${man_pages})
  install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

# Every program answers --version with the project's version.
if(ORVO_TESTS)
  foreach(entry airtally_gtk|airtally layerforge_gtk|layerforge airtally-cli|airtally-cli
                layerforge-cli|layerforge-cli recdb_tool|recdb)
    string(REPLACE "|" ";" fields "${entry}")
    list(GET fields 0 target)
    list(GET fields 1 name)
    if(TARGET ${target})
      add_test(NAME ${name}_version_test COMMAND $<TARGET_FILE:${target}> --version)
      string(REPLACE "." "\\." version_pattern "${PROJECT_VERSION}")
      set_tests_properties(${name}_version_test PROPERTIES
        PASS_REGULAR_EXPRESSION "^${name} \\(Orvo\\) ${version_pattern}\n$")
    endif()
  endforeach()
endif()

# The converter's service, its ExecStart pointed at the installed program
# (the unit as written names /usr/bin, the package's place).
if(TARGET layerforge-cli)
  set(unit ${CMAKE_CURRENT_LIST_DIR}/layerforge.service)
  install(CODE "
    file(READ \"${unit}\" text)
    string(REPLACE \"/usr/bin/layerforge-cli\"
           \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/layerforge-cli\" text \"\${text}\")
    set(folder \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/lib/systemd/system\")
    message(STATUS \"Installing: \${folder}/layerforge.service\")
    file(MAKE_DIRECTORY \"\${folder}\")
    file(WRITE \"\${folder}/layerforge.service\" \"\${text}\")
  ")

  # The converter started as the unit starts it, stopped by SIGTERM mid-conversion.
  if(ORVO_TESTS AND Python3_Interpreter_FOUND)
    add_test(NAME layerforge_service_test
      COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/service_test.py
              ${unit} $<TARGET_FILE:layerforge-cli> ${CMAKE_CURRENT_BINARY_DIR}/layerforge_service_test)
    set_tests_properties(layerforge_service_test PROPERTIES TIMEOUT 300
      ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
  endif()
endif()

# The documents for users (user_docs.py: builders' sections left out, pointers
# to other documents made to name the shipped file), the changes, the
# third-party list, the licence as Debian's copyright file, and the Debian
# changelog (changelog.gz: the package is a native one, its version without a
# Debian revision).
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/user_docs.list user_doc_names REGEX "^[a-z]")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/packaging/user_docs.list)
set(user_doc_sources "")
foreach(doc ${user_doc_names})
  list(APPEND user_doc_sources ${PROJECT_SOURCE_DIR}/docs/${doc}.md)
endforeach()
list(APPEND user_doc_sources ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/THIRD-PARTY.md)
if(Python3_Interpreter_FOUND)
  set(user_docs "")
  foreach(source ${user_doc_sources})
    get_filename_component(base ${source} NAME)
    list(APPEND user_docs ${CMAKE_BINARY_DIR}/doc/${base})
  endforeach()
  add_custom_command(OUTPUT ${user_docs}
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/packaging/user_docs.py make --format md
            ${CMAKE_BINARY_DIR}/doc ${user_doc_sources}
    DEPENDS ${user_doc_sources} ${PROJECT_SOURCE_DIR}/packaging/user_docs.py
    COMMENT "Documents for users"
    VERBATIM)
  set(debian_changelog ${CMAKE_BINARY_DIR}/doc/changelog.gz)
  add_custom_command(OUTPUT ${debian_changelog}
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/make_debian_changelog.py
            ${PROJECT_VERSION} ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${debian_changelog}
    DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${CMAKE_CURRENT_LIST_DIR}/make_debian_changelog.py
    COMMENT "Debian changelog"
    VERBATIM)
  add_custom_target(orvo_user_docs ALL DEPENDS ${user_docs} ${debian_changelog})
  install(FILES ${user_docs} ${debian_changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)

# The Debian package: dist/orvo_<version>_<arch>.deb by make package. Its
# dependencies are found by dpkg-shlibdeps from the libraries the programs
# link on the build machine.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Orvo contributors")
set(CPACK_PACKAGE_CONTACT "Orvo contributors <support@orvo.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "radio play-log reports and an MPEG-1 Layer II converter")
# Lines of at most 80 characters, as Debian's tools want them.
set(CPACK_PACKAGE_DESCRIPTION
    "Airtally reads the daily play logs of a radio station's on-air automation
and writes songs and spots reports. Layerforge watches a folder and converts
every WAVE or MPEG audio file written there into MPEG-1 Layer II. GTK
programs, command-line tools (airtally-cli, layerforge-cli, recdb), the
encoder library and a systemd service for the converter.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://orvo.example")
include(CPack)
