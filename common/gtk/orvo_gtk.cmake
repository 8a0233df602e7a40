# The GTK 3 front ends: finds GTK once, offers ORVO_GTK (on when GTK is found,
# off for fuzz and cross builds) and adds the shared GTK helpers of common/gtk.
# Included by every module with a gtk/ front end.
include_guard(GLOBAL)

set(_orvo_gtk_default OFF)
if(NOT WIN32 AND NOT CMAKE_CROSSCOMPILING AND NOT ORVO_FUZZ)
  find_package(PkgConfig QUIET)
  if(PKG_CONFIG_FOUND)
    pkg_check_modules(GTK3 QUIET IMPORTED_TARGET gtk+-3.0)
  endif()
  if(GTK3_FOUND)
    set(_orvo_gtk_default ON)
  endif()
endif()
option(ORVO_GTK "Build the GTK 3 programs airtally and layerforge" ${_orvo_gtk_default})
if(ORVO_GTK AND NOT GTK3_FOUND)
  message(FATAL_ERROR "ORVO_GTK is on but gtk+-3.0 was not found (Debian: libgtk-3-dev)")
endif()

# The install rules of the Linux programs, run at the end of the top directory
# so that every program's target exists by then.
if(NOT WIN32)
  cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR}
    CALL include ${PROJECT_SOURCE_DIR}/packaging/linux/install.cmake)
endif()

# The self-tests run the programs on a virtual display.
find_program(ORVO_XVFB_RUN xvfb-run)

if(ORVO_GTK)
  add_subdirectory(${PROJECT_SOURCE_DIR}/common/gtk ${PROJECT_BINARY_DIR}/common/gtk)
endif()

# Registers a program's self-test: PROGRAM --self-test <folder> under
# xvfb-run, with ORVO_HOME in the test's own folder; and, where the system
# can compile it, the same under a German locale.
function(orvo_add_gtk_self_test name program)
  if(NOT ORVO_TESTS OR NOT ORVO_XVFB_RUN)
    return()
  endif()
  set(run ${ORVO_XVFB_RUN} -a -s "-screen 0 1024x768x24" $<TARGET_FILE:${program}> --self-test)
  set(folder ${CMAKE_CURRENT_BINARY_DIR}/${name})
  add_test(NAME ${name} COMMAND ${run} ${folder})
  set(tests ${name})
  # Once more in German, a language that writes a decimal comma: the levels
  # the program saves and logs keep their decimal point.
  find_program(ORVO_LOCALEDEF localedef)
  if(ORVO_LOCALEDEF AND EXISTS /usr/share/i18n/locales/de_DE)
    add_test(NAME ${name}_de
      COMMAND ${PROJECT_SOURCE_DIR}/tools/run_in_locale.sh de_DE ${folder}_de ${run} ${folder}_de)
    list(APPEND tests ${name}_de)
  endif()
  # Leak checks are off (sanitizer builds): GTK keeps caches for the whole
  # process, and the reports would be its own. The pickers note recent files
  # and GTK keeps caches: both go to the test's folder, not the user's.
  foreach(test IN LISTS tests)
    set(folder ${CMAKE_CURRENT_BINARY_DIR}/${test})
    set_tests_properties(${test} PROPERTIES
      TIMEOUT 600
      ENVIRONMENT "ORVO_HOME=${folder}/home;ORVO_SAMPLES=${PROJECT_SOURCE_DIR}/samples;ASAN_OPTIONS=detect_leaks=0;NO_AT_BRIDGE=1;GTK_A11Y=none;GSETTINGS_BACKEND=memory;XDG_DATA_HOME=${folder}/xdg/data;XDG_CACHE_HOME=${folder}/xdg/cache;XDG_CONFIG_HOME=${folder}/xdg/config")
  endforeach()
endfunction()

# Builds the program's icon (packaging/icons/<name>-<size>.png) into target as
# kProgramIconImages (common/gtk/gtk_icon.h).
function(orvo_embed_icon target name)
  set(sizes 16 32 48 64 128 256)
  set(dir ${PROJECT_SOURCE_DIR}/packaging/icons)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/${name}_icon.cc)
  set(pngs "")
  foreach(size IN LISTS sizes)
    list(APPEND pngs ${dir}/${name}-${size}.png)
  endforeach()
  string(REPLACE ";" "," size_list "${sizes}")
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DNAME=${name} -DICON_DIR=${dir} -DSIZES=${size_list}
            -DOUTPUT=${output} -P ${PROJECT_SOURCE_DIR}/common/gtk/embed_icon.cmake
    DEPENDS ${pngs} ${PROJECT_SOURCE_DIR}/common/gtk/embed_icon.cmake
    COMMENT "Building the ${name} icon into the program"
    VERBATIM)
  target_sources(${target} PRIVATE ${output})
endfunction()
