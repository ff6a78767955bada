# Toolchain for 64-bit Windows programs, cross-built with Debian's MinGW-w64 (preset
# windows). Relies on scripts/windows-deps, which installs the compilers, Wine and zlib,
# builds SDL2, libpng and GoogleTest into a prefix and makes the Wine prefix.
#
# - The posix threading variant of the compilers: it has std::thread and std::mutex.
# - Libraries are looked up only in that prefix (FELDWERK_MINGW_PREFIX, from the cache
#   or the environment) and in /usr/x86_64-w64-mingw32 (zlib, the Windows API), never
#   among the machine's own; programs (code generators, Wine) come from the machine.
# - Programs link libgcc, libstdc++ and winpthread statically, and zlib's static
#   library is preferred: they need no DLL but Windows' own.
# - Test programs run under Wine (CMAKE_CROSSCOMPILING_EMULATOR, used by ctest and by
#   gtest_discover_tests), quiet, in the Wine prefix FELDWERK_WINEPREFIX.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(FELDWERK_MINGW_TRIPLE x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${FELDWERK_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${FELDWERK_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${FELDWERK_MINGW_TRIPLE}-windres)

# The same defaults as scripts/windows-deps.
if(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
  set(feldwerk_cache "$ENV{XDG_CACHE_HOME}/feldwerk")
else()
  set(feldwerk_cache "$ENV{HOME}/.cache/feldwerk")
endif()
# A folder given on the command line, else in the environment variable of the same name,
# else the default.
macro(feldwerk_folder_setting name default)
  if(NOT ${name})
    if(DEFINED ENV{${name}} AND NOT "$ENV{${name}}" STREQUAL "")
      set(${name} "$ENV{${name}}")
    else()
      set(${name} "${default}")
    endif()
  endif()
endmacro()
feldwerk_folder_setting(FELDWERK_MINGW_PREFIX "${feldwerk_cache}/mingw-w64")
feldwerk_folder_setting(FELDWERK_WINEPREFIX "${feldwerk_cache}/wine64")
set(FELDWERK_MINGW_PREFIX "${FELDWERK_MINGW_PREFIX}" CACHE PATH
    "SDL2, libpng and GoogleTest built for Windows (scripts/windows-deps)")
set(FELDWERK_WINEPREFIX "${FELDWERK_WINEPREFIX}" CACHE PATH "The Wine prefix the tests run in")
# try_compile's projects read this file again, without the cache.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES FELDWERK_MINGW_PREFIX FELDWERK_WINEPREFIX)
if(NOT EXISTS "${FELDWERK_MINGW_PREFIX}")
  message(WARNING "${FELDWERK_MINGW_PREFIX} holds no libraries built for Windows: "
                  "run scripts/windows-deps (or set FELDWERK_MINGW_PREFIX to where it built them).")
endif()

# A project may name more roots (-DCMAKE_FIND_ROOT_PATH=<an installed feldwerk>): kept.
list(APPEND CMAKE_FIND_ROOT_PATH "${FELDWERK_MINGW_PREFIX}" /usr/${FELDWERK_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config, where a project uses it, sees only the prefix's packages and zlib's.
set(ENV{PKG_CONFIG_LIBDIR}
    "${FELDWERK_MINGW_PREFIX}/lib/pkgconfig:/usr/${FELDWERK_MINGW_TRIPLE}/lib/pkgconfig")
# libz-mingw-w64-dev ships an import library beside the static one; FindZLIB would take
# the import library, and the program would then need zlib1.dll.
set(ZLIB_USE_STATIC_LIBS ON)

# -static takes winpthread's static library as well (the posix variant's libstdc++
# needs it); Windows' own DLLs are still linked through their import libraries.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")

find_program(FELDWERK_WINE NAMES wine wine64 DOC "Wine, which runs the test programs")
if(FELDWERK_WINE)
  # Wine's server and its service processes outlive the program, holding open the output
  # of the program that started them: ctest would wait for them after every test. So
  # the first program of a session boots Wine on its own first (under a lock, as tests
  # run in parallel), detached, and the server stays a minute after its last program.
  # The overrides keep Wine from offering downloads and from writing menu entries.
  set(CMAKE_CROSSCOMPILING_EMULATOR
      "${CMAKE_COMMAND}" -E env "WINEPREFIX=${FELDWERK_WINEPREFIX}" WINEDEBUG=-all
      "WINEDLLOVERRIDES=mscoree,mshtml,winemenubuilder.exe=d" /bin/sh -c
      [=[flock -o "$WINEPREFIX/.feldwerk-boot" sh -c 'wineserver -p60 && "$0" wineboot' "$0" </dev/null >/dev/null 2>&1 || : && exec "$0" "$@"]=]
      "${FELDWERK_WINE}")
endif()
