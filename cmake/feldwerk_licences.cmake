# The notices of what is linked or converted into an artifact that is handed out (the
# installation, the Windows zip, the web build's folder), taken from the Debian packages'
# copyright files; NOTICE lists them. feldwerk's own LICENSE and NOTICE each artifact
# places itself.
#
# feldwerk_licences(VAR PART...) sets VAR to name=file pairs (name: the file's name in the
# artifact's licence folder), and VAR_NAMES and VAR_FILES to the same as two lists, for the
# font data, which every build converts, and for each PART: png (libpng and zlib), window
# (SDL2), mingw (the MinGW-w64 runtime and GCC's runtime libraries, linked statically), web
# (emscripten's runtime). A copyright file that is missing stops the configuration with
# the package to install.
include_guard(GLOBAL)

function(feldwerk_licences var)
  set(packages hershey-fonts-data.txt=hershey-fonts-data console-data.txt=console-data
               console-setup.txt=console-setup-linux)
  foreach(part ${ARGN})
    if(part STREQUAL "png" AND WIN32)
      list(APPEND packages libpng.txt=libpng16-16 zlib.txt=libz-mingw-w64-dev)
    elseif(part STREQUAL "png")
      list(APPEND packages libpng.txt=libpng16-16 zlib.txt=zlib1g)
    elseif(part STREQUAL "window")
      list(APPEND packages SDL2.txt=libsdl2-2.0-0)
    elseif(part STREQUAL "mingw")
      list(APPEND packages mingw-w64.txt=mingw-w64-common gcc-runtime.txt=gcc-mingw-w64-base)
    elseif(part STREQUAL "web")
      list(APPEND packages emscripten.txt=emscripten)
    else()
      message(FATAL_ERROR "feldwerk_licences: no part '${part}'")
    endif()
  endforeach()
  set(pairs "")
  set(names "")
  set(files "")
  foreach(entry ${packages})
    string(REPLACE "=" ";" parts "${entry}")
    list(GET parts 0 name)
    list(GET parts 1 package)
    set(copyright /usr/share/doc/${package}/copyright)
    if(NOT EXISTS ${copyright})
      message(FATAL_ERROR "${copyright} is missing: the notice of what the build links or "
                          "converts comes from it (apt-get install ${package})")
    endif()
    list(APPEND pairs "${name}=${copyright}")
    list(APPEND names ${name})
    list(APPEND files ${copyright})
  endforeach()
  set(${var} ${pairs} PARENT_SCOPE)
  set(${var}_NAMES ${names} PARENT_SCOPE)
  set(${var}_FILES ${files} PARENT_SCOPE)
endfunction()
