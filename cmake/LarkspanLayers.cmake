# Include roots per layer.
#
# Sources include each other by folder ("platform/text_reader.h",
# "cli/report_model.h"), so one include root over src/ would let any layer
# reach every other. Instead each layer gets a root of its own in the build
# tree that holds links to its folders (and to the public headers it
# implements) and nothing else; a target sees a layer's headers only by
# linking that layer's target. An upward include finds no file.
#
#   larkspan_layer_root(larkspan_core core FOLDERS project members analysis)
#   larkspan_layer_root(larkspan_platform platform FOLDERS platform
#                       HEADERS larkspan/error.h)
#
# FOLDERS are folders of src/, HEADERS files of include/. The root becomes a
# PUBLIC include directory of the target (of the build tree only).
function(larkspan_layer_root target layer)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "FOLDERS;HEADERS")
  set(root ${PROJECT_BINARY_DIR}/layers/${layer})
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root})
  foreach(folder IN LISTS arg_FOLDERS)
    if(NOT IS_DIRECTORY ${PROJECT_SOURCE_DIR}/src/${folder})
      message(FATAL_ERROR "layer ${layer}: no folder src/${folder}")
    endif()
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${folder} ${root}/${folder} SYMBOLIC)
  endforeach()
  foreach(header IN LISTS arg_HEADERS)
    if(NOT EXISTS ${PROJECT_SOURCE_DIR}/include/${header})
      message(FATAL_ERROR "layer ${layer}: no header include/${header}")
    endif()
    get_filename_component(folder ${root}/${header} DIRECTORY)
    file(MAKE_DIRECTORY ${folder})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/include/${header} ${root}/${header} SYMBOLIC)
  endforeach()
  target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${root}>)
endfunction()
