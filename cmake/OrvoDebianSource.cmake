# The Windows builds compile some libraries from Debian's source packages,
# fetched at the first configure into the build folder (nothing of them is
# kept in the repository):
#   orvo_debian_source(PREFIX PACKAGE MARKER)
# sets the cache variables ORVO_<PREFIX>_SOURCE (the unpacked sources, in which
# MARKER is a file that shows they are there) and ORVO_<PREFIX>_PACKAGE (the
# source package's files as fetched, for the zips' dist/ folder:
# packaging/windows/pack.sh). Either may be set beforehand to sources unpacked
# elsewhere; then nothing is fetched.
function(orvo_debian_source prefix package marker)
  set(ORVO_${prefix}_SOURCE ${CMAKE_BINARY_DIR}/${package}-src CACHE PATH
      "Unpacked ${package} sources")
  set(ORVO_${prefix}_PACKAGE ${CMAKE_BINARY_DIR}/${package}-package CACHE PATH
      "${package}'s Debian source package as fetched")
  set(source ${ORVO_${prefix}_SOURCE})
  set(package_dir ${ORVO_${prefix}_PACKAGE})
  file(GLOB dsc ${package_dir}/${package}_*.dsc)
  if(NOT EXISTS ${source}/${marker} OR NOT dsc)
    message(STATUS "Fetching ${package}'s Debian source package into ${source}")
    execute_process(
      COMMAND sh ${PROJECT_SOURCE_DIR}/cmake/fetch_debian_source.sh ${package} ${marker}
              ${source} ${package_dir}
      RESULT_VARIABLE fetch_result)
    if(NOT fetch_result EQUAL 0)
      message(FATAL_ERROR
              "Could not fetch ${package}'s sources (needs network, apt-get and dpkg-dev)")
    endif()
  endif()
endfunction()
