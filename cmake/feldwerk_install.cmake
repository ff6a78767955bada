# Install: the public headers, the libraries, the run-time files under share/feldwerk/, a
# CMake package (find_package(feldwerk), with feldwerk_add_screen_test), a pkg-config file
# (feldwerk.pc) and the screen test's check, bin/feldwerk-screen-test.
include(CMakePackageConfigHelpers)

set(FELDWERK_INSTALL_TARGETS feldwerk_numeric feldwerk_platform feldwerk_fieldio feldwerk_builtin_data
    feldwerk_feldwerk)
if(FELDWERK_WINDOW)
  list(APPEND FELDWERK_INSTALL_TARGETS feldwerk_window)
endif()
if(TARGET feldwerk-screen-test)
  list(APPEND FELDWERK_INSTALL_TARGETS feldwerk-screen-test)
endif()

# Nothing is copied unless every file of the build that the rules below name is there: a
# build of one target (cmake --build build --target feldwerk-demo) leaves some out, and
# the install then stops first and says which build to run, instead of leaving half an
# installation.
get_property(run_files GLOBAL PROPERTY FELDWERK_RUN_FILES)
set(built_files $<TARGET_OBJECTS:feldwerk_builtin_data_object> ${run_files})
foreach(target ${FELDWERK_INSTALL_TARGETS} feldwerk-demo)
  if(TARGET ${target})
    get_target_property(type ${target} TYPE)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      list(APPEND built_files $<TARGET_FILE:${target}>)
    endif()
  endif()
endforeach()
install(CODE "set(feldwerk_build [[${PROJECT_BINARY_DIR}]])
  set(feldwerk_built_files [[$<JOIN:${built_files},]] [[>]])")
install(CODE [[
  set(missing "")
  foreach(file IN LISTS feldwerk_built_files)
    if(NOT EXISTS "${file}")
      string(APPEND missing "\n  ${file}")
    endif()
  endforeach()
  if(missing)
    message(FATAL_ERROR "feldwerk: nothing installed: the build lacks files the installation "
      "holds:${missing}\nBuild all of it first: cmake --build ${feldwerk_build}")
  endif()]])
install(TARGETS ${FELDWERK_INSTALL_TARGETS}
        EXPORT feldwerkTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

# The built-in data files: one object file, which feldwerk::data and the pkg-config Libs name
# (data/builtin/).
install(FILES $<TARGET_OBJECTS:feldwerk_builtin_data_object>
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/feldwerk RENAME ${FELDWERK_DATA_OBJECT})

# Only the public headers: include/feldwerk/ and what its headers include (detail/).
# The canvas display exists only in the web build, which installs nothing.
set(header_exclude PATTERN "canvas.h" EXCLUDE)
if(NOT FELDWERK_WINDOW)
  list(APPEND header_exclude PATTERN "window.h" EXCLUDE)
endif()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/feldwerk DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
        FILES_MATCHING PATTERN "*.h" ${header_exclude})

set(FELDWERK_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/feldwerk)
set(FELDWERK_DATA_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/feldwerk)
install(EXPORT feldwerkTargets NAMESPACE feldwerk:: DESTINATION ${FELDWERK_CMAKE_DIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/feldwerkConfig.cmake.in
  ${PROJECT_BINARY_DIR}/feldwerkConfig.cmake
  INSTALL_DESTINATION ${FELDWERK_CMAKE_DIR}
  PATH_VARS FELDWERK_DATA_INSTALL_DIR)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/feldwerkConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/feldwerkConfig.cmake
              ${PROJECT_BINARY_DIR}/feldwerkConfigVersion.cmake
              ${PROJECT_SOURCE_DIR}/cmake/feldwerk_screen_test.cmake
        DESTINATION ${FELDWERK_CMAKE_DIR})

# pkg-config: the prefix is where the file itself lies, so a relocated install still works.
set(FELDWERK_PC_REQUIRES "libpng")
set(FELDWERK_PC_CFLAGS "")
# The built-in data's object comes first, before the archive whose function it calls.
set(FELDWERK_PC_DATA "\${libdir}/feldwerk/${FELDWERK_DATA_OBJECT}")
set(FELDWERK_PC_LIBS "${FELDWERK_PC_DATA} -lfeldwerk_fieldio -lfeldwerk_platform -lfeldwerk_numeric")
if(FELDWERK_WINDOW)
  set(FELDWERK_PC_REQUIRES "libpng sdl2")
  set(FELDWERK_PC_CFLAGS "-DFELDWERK_HAS_WINDOW")
  set(FELDWERK_PC_LIBS
      "${FELDWERK_PC_DATA} -lfeldwerk_fieldio -lfeldwerk_window -lfeldwerk_platform -lfeldwerk_numeric")
endif()
if(WIN32 AND FELDWERK_WINDOW)
  # SDL2's own pkg-config file is one for SDL programs: it renames main (-Dmain=SDL_main),
  # links SDL2main and makes a program without a console (-mwindows). A feldwerk program
  # needs none of that, so it gets SDL2's static library and what that needs directly.
  get_target_property(sdl2_library SDL2::SDL2-static IMPORTED_LOCATION_RELEASE)
  if(NOT sdl2_library)
    get_target_property(sdl2_library SDL2::SDL2-static IMPORTED_LOCATION_NOCONFIG)
  endif()
  get_filename_component(sdl2_libdir "${sdl2_library}" DIRECTORY)
  set(FELDWERK_PC_REQUIRES "libpng")
  string(APPEND FELDWERK_PC_LIBS " -L${sdl2_libdir} -lSDL2 -lm -luser32 -lgdi32 -lwinmm -limm32"
         " -lole32 -loleaut32 -lversion -luuid -ladvapi32 -lsetupapi -lshell32 -ldinput8")
endif()
file(RELATIVE_PATH FELDWERK_PC_TO_PREFIX
     ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
configure_file(${PROJECT_SOURCE_DIR}/cmake/feldwerk.pc.in ${PROJECT_BINARY_DIR}/feldwerk.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/feldwerk.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

install(DIRECTORY ${FELDWERK_RUN_DIR}/ DESTINATION ${FELDWERK_DATA_INSTALL_DIR}
        FILES_MATCHING PATTERN "*.DRV" PATTERN "*.FNT")

if(TARGET feldwerk-demo)
  install(TARGETS feldwerk-demo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
# The licence and the notices of what the installation holds (cmake/feldwerk_licences.cmake).
include(${PROJECT_SOURCE_DIR}/cmake/feldwerk_licences.cmake)
set(licence_parts png)
if(FELDWERK_WINDOW)
  list(APPEND licence_parts window)
endif()
if(WIN32)
  list(APPEND licence_parts mingw)
endif()
feldwerk_licences(licences ${licence_parts})
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/NOTICE
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/feldwerk)
foreach(name source IN ZIP_LISTS licences_NAMES licences_FILES)
  install(FILES ${source} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/feldwerk/licences RENAME ${name})
endforeach()
