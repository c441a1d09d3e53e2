# The facts the programs learn from the build: the version and where an installed tree keeps its
# files. They reach the code through generated headers under generated/orvelle/, which the
# interface target orvelle_build_info puts on the include path.
include(GNUInstallDirs)

# The name of the desktop entry, the icon and the metainfo.
set(ORVELLE_APP_ID org.tarnwick.Orvelle)

set(ORVELLE_DATA_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/orvelle)
set(ORVELLE_HELP_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/orvelle)
set(ORVELLE_FULL_DATA_DIR ${CMAKE_INSTALL_FULL_DATADIR}/orvelle)
set(ORVELLE_FULL_HELP_DIR ${CMAKE_INSTALL_FULL_LIBDIR}/orvelle)

# Relative to the programs' folder, so an installed tree works wherever it was put (a package, a
# --prefix given at install time, a staging root).
file(RELATIVE_PATH ORVELLE_DATA_FROM_PROGRAM ${CMAKE_INSTALL_FULL_BINDIR} ${ORVELLE_FULL_DATA_DIR})
file(RELATIVE_PATH ORVELLE_HELP_FROM_PROGRAM ${CMAKE_INSTALL_FULL_BINDIR} ${ORVELLE_FULL_HELP_DIR})

set(ORVELLE_GENERATED_DIR ${PROJECT_BINARY_DIR}/generated)
configure_file(${CMAKE_CURRENT_LIST_DIR}/Version.h.in ${ORVELLE_GENERATED_DIR}/orvelle/Version.h
               @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/InstallLayout.h.in
               ${ORVELLE_GENERATED_DIR}/orvelle/InstallLayout.h @ONLY)

add_library(orvelle_build_info INTERFACE)
target_include_directories(orvelle_build_info INTERFACE ${ORVELLE_GENERATED_DIR})
