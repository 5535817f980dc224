# Configures the consumer project afresh (it adds this checkout with
# add_subdirectory), builds its program, which links Larkspan::larkspan, and
# runs it on the example project.
file(REMOVE_RECURSE ${BUILD_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${BUILD_DIR} -G ${GENERATOR}
                        -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DCMAKE_C_COMPILER=${C_COMPILER}
                        -DLARKSPAN_SOURCE_DIR=${SOURCE_DIR}
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the consumer does not configure:\n${output}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target larkspan_consumer
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the consumer does not build:\n${output}")
endif()
execute_process(COMMAND ${BUILD_DIR}/larkspan_consumer ${EXAMPLE}
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
set(expected "frmMain 47\nfrmItems 57\nfrmAbout 10\n")
if(NOT status EQUAL 0 OR NOT output STREQUAL expected)
  message(FATAL_ERROR "the consumer printed (status ${status}):\n${output}\nexpected:\n${expected}")
endif()
message(STATUS "the consumer builds with Larkspan::larkspan and reads the example")
