# Builds one probe that includes a header of a layer above its own; passes
# when the build fails because that header cannot be found, and only then.
#
#   cmake -DBUILD_DIR=... -DTARGET=... -DHEADER=... -DSOURCE_DIR=...
#         -DSYSTEM_INCLUDE_DIRS=dir|dir... -P check_upward_include.cmake
if(NOT EXISTS ${SOURCE_DIR}/src/${HEADER} AND NOT EXISTS ${SOURCE_DIR}/include/${HEADER})
  message(FATAL_ERROR "the probe's header ${HEADER} is not in src/ or include/: "
                      "a missing file would prove nothing; name one that exists")
endif()
# A copy installed where the compiler looks by itself (a Larkspan package
# on this machine) is found whatever the layer: then this check says nothing.
string(REPLACE "|" ";" system_include_dirs "${SYSTEM_INCLUDE_DIRS}")
foreach(dir IN LISTS system_include_dirs)
  if(EXISTS ${dir}/${HEADER})
    message(STATUS "SKIPPED: ${dir}/${HEADER} is installed on this machine and reachable "
                   "from every layer; remove the installed copy to run this check")
    return()
  endif()
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${TARGET}
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(status EQUAL 0)
  message(FATAL_ERROR "${TARGET}: the upward include of ${HEADER} compiled")
endif()
# GCC: "fatal error: cli/report_model.h: No such file or directory";
# clang: "fatal error: 'cli/report_model.h' file not found".
string(REPLACE "." "\\." header_pattern "${HEADER}")
if(NOT output MATCHES "${header_pattern}: No such file or directory"
   AND NOT output MATCHES "'${header_pattern}' file not found")
  message(FATAL_ERROR "${TARGET} failed, but not for the missing ${HEADER}:\n${output}")
endif()
message(STATUS "${TARGET}: ${HEADER} is not reachable, as intended")
