# Debian packages of the install components (cpack in the build folder, or
# the `package` target), written to <build>/packages:
#
#   larkspan         the program, the library and headers, the automation
#                    server; Recommends larkspan-about
#   larkspan-about   the About module and, through its Depends, the toolkit
#   python3-larkspan the Python module for Debian's python3 (self-contained)
#
# Depends come from the libraries each package links (dpkg-shlibdeps), so a
# headless server installs `larkspan` without the toolkit.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME larkspan)
set(CPACK_PACKAGE_VENDOR "Larkspan")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Reads VB6 projects: settings, components, metrics of every member")
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/LarkspanStripArchives.cmake)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL larkspan)
if(TARGET larkspan_about_module)
  list(APPEND CPACK_COMPONENTS_ALL about)
endif()
if(TARGET larkspan_python)
  list(APPEND CPACK_COMPONENTS_ALL python)
endif()

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Larkspan developers <larkspan@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The libraries of the package itself (the server links the runtime).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR}/lib
    ${PROJECT_BINARY_DIR}/src/automation/oleaut)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)

set(larkspan_same_version "larkspan (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_LARKSPAN_PACKAGE_NAME larkspan)
set(CPACK_DEBIAN_LARKSPAN_DESCRIPTION "Reads VB6 projects: settings, components, metrics of every member
The larkspan command (text, JSON, CSV and HTML reports), the C++ library
liblarkspan with its headers, CMake package and pkg-config file, and the
in-process automation server with its runtime.")
set(CPACK_DEBIAN_LARKSPAN_PACKAGE_RECOMMENDS larkspan-about)

set(CPACK_DEBIAN_ABOUT_PACKAGE_NAME larkspan-about)
set(CPACK_DEBIAN_ABOUT_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_ABOUT_DESCRIPTION "Larkspan's About dialog
The dialog that `larkspan about` and the automation server's About show,
with the graphical toolkit it needs.")
set(CPACK_DEBIAN_ABOUT_PACKAGE_DEPENDS ${larkspan_same_version})

set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-larkspan)
set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
set(CPACK_DEBIAN_PYTHON_DESCRIPTION "Larkspan for Python: VB6 project settings and metrics
The larkspan module for Debian's python3: larkspan.Project and
larkspan.report, which has the structure of Larkspan's JSON report.")
if(TARGET larkspan_python)
  # The module is built for one Python version (its file name says which).
  string(REGEX REPLACE "^([0-9]+)\\.([0-9]+)$" "\\1;\\2" python_version "${LARKSPAN_PYTHON_VERSION}")
  list(GET python_version 0 python_major)
  list(GET python_version 1 python_minor)
  math(EXPR python_next "${python_minor} + 1")
  # It holds the library it needs: no other Larkspan package is needed.
  set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS
      "python3 (>= ${python_major}.${python_minor}), python3 (<< ${python_major}.${python_next})")
endif()

include(CPack)
