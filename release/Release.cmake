# The release a Windows user downloads: `cmake --build --preset windows --target package` writes
# ViewHistory-<version>-win64.zip into the build folder, with the program, krvmsg.exe and the
# read-me at its top, so that it unpacks beside the client's history folder.
install(TARGETS ViewHistory krvmsg RUNTIME DESTINATION .)
# Notepad of Windows 7 reads the read-me only with a byte order mark and CR LF line ends.
configure_file(${CMAKE_CURRENT_LIST_DIR}/ReadMe.txt ${PROJECT_BINARY_DIR}/release/ReadMe.txt
    @ONLY NEWLINE_STYLE CRLF)
install(FILES ${PROJECT_BINARY_DIR}/release/ReadMe.txt DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME ${KRV_RELEASE_NAME})
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
include(CPack)
