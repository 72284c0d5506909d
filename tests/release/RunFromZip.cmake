# Unpacks the release zip into an empty folder and runs the release's tests there under Wine.
# -DZIP= the zip, -DFOLDER= the folder (emptied first), -DEMULATOR= wine, -DTESTS= the tests.
if(NOT EXISTS "${ZIP}")
    message(FATAL_ERROR "No release at ${ZIP}: build it first with "
        "cmake --build --preset windows --target package")
endif()
file(REMOVE_RECURSE "${FOLDER}")
file(MAKE_DIRECTORY "${FOLDER}")
file(ARCHIVE_EXTRACT INPUT "${ZIP}" DESTINATION "${FOLDER}")
set(ENV{KRV_RELEASE_FOLDER} "${FOLDER}")
execute_process(COMMAND ${EMULATOR} "${TESTS}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "The release's tests failed (${result})")
endif()
