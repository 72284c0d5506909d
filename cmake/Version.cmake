# The version of project() reaches the code through one generated header (target krv_version):
# the program's version resource, `krvmsg --version` and the release's file name.
configure_file(${CMAKE_CURRENT_LIST_DIR}/Version.h.in ${PROJECT_BINARY_DIR}/generated/Version.h
    @ONLY)
add_library(krv_version INTERFACE)
target_include_directories(krv_version INTERFACE ${PROJECT_BINARY_DIR}/generated)
# The release zip's name, without ".zip".
set(KRV_RELEASE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-win64)
