# feldwerk_add_screen_test: a CTest test that runs a program headless with a key script and
# compares the screen it leaves (and its trace) with the files stored beside the sources.
#
#   feldwerk_add_screen_test(NAME <name> TARGET <target> KEYS <key-script-file>
#                            SNAPSHOT <png> [TRACE <file>] [ADAPTER vga|ega|cga|herc]
#                            [WORKING_DIRECTORY <folder>] [ARGS <arg> ...])
#
# The test calls feldwerk-screen-test (the target feldwerk::screen-test), which runs the
# target with FELDWERK_DISPLAY=headless, FELDWERK_CLOCK=virtual and the adapter (vga when
# not given), in WORKING_DIRECTORY (default: the target's own folder) with ARGS. A mismatch
# fails the test and writes a report, whose path the test's output gives:
# <build folder>/screen-tests/<name>/report.html. With FELDWERK_UPDATE=1 in the environment
# of ctest the test stores the snapshot (and the trace) instead and passes:
#   FELDWERK_UPDATE=1 ctest -R <name>
# Relative paths are taken from the calling CMakeLists' folder.
# Comes with the package (find_package(feldwerk)) and with add_subdirectory of feldwerk.
function(feldwerk_add_screen_test)
  cmake_parse_arguments(PARSE_ARGV 0 arg ""
    "NAME;TARGET;KEYS;SNAPSHOT;TRACE;ADAPTER;WORKING_DIRECTORY" "ARGS")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "feldwerk_add_screen_test: unknown arguments: ${arg_UNPARSED_ARGUMENTS}")
  endif()
  foreach(needed NAME TARGET KEYS SNAPSHOT)
    if(NOT arg_${needed})
      message(FATAL_ERROR "feldwerk_add_screen_test: ${needed} is needed")
    endif()
  endforeach()
  if(NOT TARGET ${arg_TARGET})
    message(FATAL_ERROR "feldwerk_add_screen_test(${arg_NAME}): there is no target ${arg_TARGET}")
  endif()
  if(NOT arg_ADAPTER)
    set(arg_ADAPTER vga)
  elseif(NOT arg_ADAPTER MATCHES "^(vga|ega|cga|herc)$")
    message(FATAL_ERROR
      "feldwerk_add_screen_test(${arg_NAME}): ADAPTER ${arg_ADAPTER} is not one of: vga ega cga herc")
  endif()
  if(NOT TARGET feldwerk::screen-test)
    message(FATAL_ERROR "feldwerk_add_screen_test: this feldwerk has no feldwerk-screen-test "
                        "(it is built for POSIX systems only)")
  endif()
  set(checker feldwerk::screen-test)
  get_target_property(aliased feldwerk::screen-test ALIASED_TARGET)
  if(aliased)
    set(checker ${aliased})
  endif()
  if(NOT arg_WORKING_DIRECTORY)
    set(arg_WORKING_DIRECTORY $<TARGET_FILE_DIR:${arg_TARGET}>)
  endif()
  set(files "")
  foreach(kind KEYS SNAPSHOT TRACE)
    if(arg_${kind})
      get_filename_component(path "${arg_${kind}}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
      string(TOLOWER ${kind} option)
      list(APPEND files --${option} "${path}")
    endif()
  endforeach()
  add_test(NAME ${arg_NAME}
    COMMAND $<TARGET_FILE:${checker}> --name ${arg_NAME} ${files} --adapter ${arg_ADAPTER}
            --out ${CMAKE_CURRENT_BINARY_DIR}/screen-tests/${arg_NAME}
            -- $<TARGET_FILE:${arg_TARGET}> ${arg_ARGS}
    WORKING_DIRECTORY ${arg_WORKING_DIRECTORY})
  set_tests_properties(${arg_NAME} PROPERTIES LABELS screen TIMEOUT 60)
endfunction()
