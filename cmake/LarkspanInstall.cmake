# What `cmake --install` puts where (GNUInstallDirs), in three components:
#
#   larkspan  the program, the library (liblarkspan.so.1 and liblarkspan.a)
#             with its headers, CMake package and pkg-config file, the
#             automation server and its runtime, man page, completions, docs
#   about     the About module, lib/larkspan/liblarkspan-about.so, and so
#             the toolkit it links (only `larkspan about` loads it)
#   python    the `larkspan` Python module
#
# The installed program finds the automation server and the About module
# relative to its own folder, so any prefix works (--prefix at install time
# included). Included by the top-level build once every target exists.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(LARKSPAN_CMAKE_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Larkspan)
set(LARKSPAN_ZSH_COMPLETION_DIR ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions CACHE STRING
    "Where the zsh completion is installed, below the prefix")
set(LARKSPAN_BASH_COMPLETION_DIR ${CMAKE_INSTALL_DATADIR}/bash-completion/completions CACHE STRING
    "Where the bash completion is installed, below the prefix")

# --- How the parts find each other --------------------------------------------
# The program and the automation server look for the parts they load from
# their own folder: first where the part is installed, then where the build
# tree has it (platform::LocatePart). larkspan_part_places defines
# MACRO_INSTALLED and MACRO_BUILT for the target compiled_in: PART's file
# relative to the folder of FROM (a program in bin/, else a library in lib/)
# with PART installed in INSTALLED_DIR, and the same in the build tree.
function(larkspan_part_places compiled_in macro from part installed_dir)
  if(NOT TARGET ${compiled_in} OR NOT TARGET ${from} OR NOT TARGET ${part})
    return()
  endif()
  get_target_property(from_type ${from} TYPE)
  if(from_type STREQUAL "EXECUTABLE")
    set(from_dir ${CMAKE_INSTALL_BINDIR})
  else()
    set(from_dir ${CMAKE_INSTALL_LIBDIR})
  endif()
  file(RELATIVE_PATH installed /prefix/${from_dir} /prefix/${installed_dir})
  if(installed STREQUAL "")
    set(installed .)
  endif()
  target_compile_definitions(${compiled_in} PRIVATE
    ${macro}_INSTALLED="${installed}/$<TARGET_FILE_NAME:${part}>"
    ${macro}_BUILT="$<PATH:RELATIVE_PATH,$<TARGET_FILE:${part}>,$<TARGET_FILE_DIR:${from}>>")
endfunction()
larkspan_part_places(larkspan_cli LARKSPAN_AUTOMATION_SERVER larkspan larkspan_automation
                     ${CMAKE_INSTALL_LIBDIR})
larkspan_part_places(larkspan_cli LARKSPAN_ABOUT_MODULE larkspan larkspan_about_module
                     ${LARKSPAN_ABOUT_MODULE_DIR})
larkspan_part_places(larkspan_automation LARKSPAN_ABOUT_MODULE larkspan_automation
                     larkspan_about_module ${LARKSPAN_ABOUT_MODULE_DIR})

# --- The library -------------------------------------------------------------
# liblarkspan.so.1 and liblarkspan.a hold the objects of the core and of the
# layers below it: the object model of include/larkspan/.
#
# larkspan_collect_objects(TARGET OUT) appends to OUT the object files of
# TARGET, of the object libraries it embeds and of the libraries of this
# project it links, each once.
function(larkspan_collect_objects target out)
  set(objects ${${out}})
  if("$<TARGET_OBJECTS:${target}>" IN_LIST objects)
    return()
  endif()
  list(APPEND objects "$<TARGET_OBJECTS:${target}>")
  get_target_property(sources ${target} SOURCES)
  get_target_property(links ${target} LINK_LIBRARIES)
  foreach(item IN LISTS sources links)
    if(item MATCHES "^\\$<TARGET_OBJECTS:([^>]+)>$")
      larkspan_collect_objects(${CMAKE_MATCH_1} objects)
    elseif(item MATCHES "^larkspan_" AND TARGET ${item})
      larkspan_collect_objects(${item} objects)
    endif()
  endforeach()
  set(${out} ${objects} PARENT_SCOPE)
endfunction()
set(larkspan_library_objects)
larkspan_collect_objects(larkspan_core larkspan_library_objects)
add_library(larkspan_shared SHARED ${larkspan_library_objects})
add_library(larkspan_static STATIC ${larkspan_library_objects})
add_library(Larkspan::larkspan_static ALIAS larkspan_static)
foreach(library larkspan_shared larkspan_static)
  target_include_directories(${library} INTERFACE
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include> $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  target_compile_features(${library} INTERFACE cxx_std_20)
  set_target_properties(${library} PROPERTIES OUTPUT_NAME larkspan
    ARCHIVE_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/lib LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/lib)
endforeach()
target_link_libraries(larkspan_shared PRIVATE Threads::Threads)
target_link_libraries(larkspan_static INTERFACE Threads::Threads)
set_target_properties(larkspan_shared PROPERTIES EXPORT_NAME larkspan
  VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR}
  LINK_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/larkspan.map)
set_target_properties(larkspan_static PROPERTIES EXPORT_NAME larkspan_static)
if(NOT WIN32)
  # The namespace larkspan is the interface; the rest stays inside.
  target_link_options(larkspan_shared PRIVATE
    -Wl,--version-script=${PROJECT_SOURCE_DIR}/cmake/larkspan.map)
  if(NOT LARKSPAN_SANITIZE)
    target_link_options(larkspan_shared PRIVATE -Wl,--no-undefined)
  endif()
endif()

# Built inside another project, the targets are there but nothing is
# installed unless LARKSPAN_INSTALL is set.
if(NOT LARKSPAN_INSTALL)
  return()
endif()

install(TARGETS larkspan_shared larkspan_static EXPORT LarkspanTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT larkspan
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT larkspan
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT larkspan)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/larkspan
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT larkspan)

install(EXPORT LarkspanTargets NAMESPACE Larkspan::
  DESTINATION ${LARKSPAN_CMAKE_PACKAGE_DIR} COMPONENT larkspan)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/LarkspanConfig.cmake.in
  ${PROJECT_BINARY_DIR}/package/LarkspanConfig.cmake
  INSTALL_DESTINATION ${LARKSPAN_CMAKE_PACKAGE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/package/LarkspanConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/package/LarkspanConfig.cmake
              ${PROJECT_BINARY_DIR}/package/LarkspanConfigVersion.cmake
  DESTINATION ${LARKSPAN_CMAKE_PACKAGE_DIR} COMPONENT larkspan)

# pkg-config: the prefix is found from the file's own place, so the file
# stays right for any install prefix.
file(RELATIVE_PATH larkspan_pc_to_prefix /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
set(LARKSPAN_PC_PREFIX "\${pcfiledir}/${larkspan_pc_to_prefix}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/larkspan.pc.in ${PROJECT_BINARY_DIR}/package/larkspan.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/package/larkspan.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT larkspan)

# --- The program and what it loads -------------------------------------------
if(TARGET larkspan)
  install(TARGETS larkspan RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT larkspan)
endif()

if(TARGET larkspan_automation AND NOT WIN32)
  # The server is loaded by its path; clients link the runtime.
  install(TARGETS larkspan_automation
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT larkspan NAMELINK_SKIP)
  install(TARGETS larkspan_oleaut
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT larkspan NAMELINK_COMPONENT larkspan)
  set_target_properties(larkspan_automation PROPERTIES INSTALL_RPATH "\$ORIGIN")
endif()
if(TARGET larkspan_about_module)
  install(TARGETS larkspan_about_module
    LIBRARY DESTINATION ${LARKSPAN_ABOUT_MODULE_DIR} COMPONENT about)
endif()
if(TARGET larkspan_python)
  install(TARGETS larkspan_python
    LIBRARY DESTINATION ${LARKSPAN_PYTHON_INSTALL_DIR} COMPONENT python)
endif()

# --- Documentation and the shell -----------------------------------------------
install(FILES ${PROJECT_SOURCE_DIR}/docs/man/larkspan.1
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT larkspan)
# bash-completion loads a command's file by the command's name.
install(FILES ${PROJECT_SOURCE_DIR}/share/completions/larkspan.bash
  DESTINATION ${LARKSPAN_BASH_COMPLETION_DIR} RENAME larkspan COMPONENT larkspan)
install(FILES ${PROJECT_SOURCE_DIR}/share/completions/_larkspan
  DESTINATION ${LARKSPAN_ZSH_COMPLETION_DIR} COMPONENT larkspan)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT larkspan)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}
  COMPONENT larkspan FILES_MATCHING PATTERN "*.md" PATTERN man EXCLUDE)
