# Run by cpack before it packs (CPACK_PRE_BUILD_SCRIPTS): the static library
# loses its debug sections, as CPACK_STRIP_FILES does to the shared ones.
file(GLOB_RECURSE archives "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*.a")
foreach(archive IN LISTS archives)
  execute_process(COMMAND strip --strip-debug "${archive}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "strip --strip-debug ${archive} failed")
  endif()
endforeach()
