# The zip a Windows user downloads (target windows-zip, in a Windows build with the demo
# program): one folder, feldwerk-<version>-windows-x64/, holding feldwerk-demo.exe (linked
# statically: it needs no DLL but Windows' own), the driver and font files beside it, a
# README.txt on how to run it, and licences\ with feldwerk's licence and the notices of
# what the program contains (cmake/feldwerk_licences.cmake). Built on request only:
# cmake --build --preset windows --target windows-zip.
include(${PROJECT_SOURCE_DIR}/cmake/feldwerk_licences.cmake)
set(FELDWERK_ZIP_NAME feldwerk-${PROJECT_VERSION}-windows-x64)
set(FELDWERK_ZIP_FILE ${PROJECT_BINARY_DIR}/${FELDWERK_ZIP_NAME}.zip)
# Notepad shows LF files too, but older ones only CR LF.
configure_file(${PROJECT_SOURCE_DIR}/demo/windows/README.txt ${PROJECT_BINARY_DIR}/zip-README.txt
               @ONLY NEWLINE_STYLE CRLF)
feldwerk_licences(licences png window mingw)
set(FELDWERK_ZIP_LICENCES
    "LICENSE.txt=${PROJECT_SOURCE_DIR}/LICENSE"
    "NOTICE.txt=${PROJECT_SOURCE_DIR}/NOTICE"
    ${licences})
add_custom_command(
  OUTPUT ${FELDWERK_ZIP_FILE}
  COMMAND ${CMAKE_COMMAND} -DRUN_DIR=${FELDWERK_RUN_DIR} -DPROGRAM=$<TARGET_FILE:feldwerk-demo>
          -DSTRIP=${CMAKE_STRIP}
          -DREADME=${PROJECT_BINARY_DIR}/zip-README.txt "-DLICENCES=${FELDWERK_ZIP_LICENCES}"
          -DSTAGE=${PROJECT_BINARY_DIR}/zip -DNAME=${FELDWERK_ZIP_NAME} -DZIP=${FELDWERK_ZIP_FILE}
          -P ${PROJECT_SOURCE_DIR}/cmake/feldwerk_windows_zip_make.cmake
  DEPENDS feldwerk-demo feldwerk_run_files ${PROJECT_BINARY_DIR}/zip-README.txt
          ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/NOTICE ${licences_FILES}
          ${PROJECT_SOURCE_DIR}/cmake/feldwerk_windows_zip_make.cmake
  COMMENT "The Windows zip ${FELDWERK_ZIP_NAME}.zip"
  VERBATIM)
add_custom_target(windows-zip DEPENDS ${FELDWERK_ZIP_FILE})
