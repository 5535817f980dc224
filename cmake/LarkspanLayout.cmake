# Where the installed parts live below the prefix (GNUInstallDirs), and the
# paths by which the program and the automation server find the parts they
# load, relative to their own folder: as installed, and in the build tree.
include(GNUInstallDirs)
set(LARKSPAN_ABOUT_MODULE_DIR ${CMAKE_INSTALL_LIBDIR}/larkspan)
file(RELATIVE_PATH LARKSPAN_BINDIR_TO_LIBDIR /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${CMAKE_INSTALL_LIBDIR})
