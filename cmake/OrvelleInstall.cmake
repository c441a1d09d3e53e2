# Install rules: the programs into bin, the help library into its own folder under lib, the
# window's data (sound, help documents, examples) into share/orvelle. The window finds the last
# two relative to its own folder (orvelle/InstallLayout.h).
# orvelle-fit finds its picture painter beside itself.
install(TARGETS orvelle orvelle-fit orvelle-fit-picture RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS orvelle_help LIBRARY DESTINATION ${ORVELLE_HELP_INSTALL_DIR})

# Named one by one: share/ is also the working directory of a window started from the sources,
# which may leave its print file there.
install(FILES
  ${PROJECT_SOURCE_DIR}/share/ok.wav
  ${PROJECT_SOURCE_DIR}/share/help.rtf
  ${PROJECT_SOURCE_DIR}/share/readme.txt
  "${PROJECT_SOURCE_DIR}/share/Standard Functions.rtf"
  "${PROJECT_SOURCE_DIR}/share/Run Time Errors.rtf"
  DESTINATION ${ORVELLE_DATA_INSTALL_DIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${ORVELLE_DATA_INSTALL_DIR}/examples
        FILES_MATCHING PATTERN "*.txt")

# The package's copyright file and its changelog, compressed as Debian policy asks (gzip -n:
# no name or time stamp, so that the package's bytes do not depend on the build's moment).
set(ORVELLE_DOC_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/doc/orvelle)
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${PROJECT_BINARY_DIR}/changelog @ONLY)
execute_process(COMMAND gzip -n -9 -f -k ${PROJECT_BINARY_DIR}/changelog COMMAND_ERROR_IS_FATAL ANY)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${PROJECT_BINARY_DIR}/changelog.gz
        DESTINATION ${ORVELLE_DOC_INSTALL_DIR})
