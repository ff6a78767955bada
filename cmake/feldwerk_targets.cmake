# How every target of the project is set up, so that nothing leaks into a host project:
# the language standard travels with the libraries' interfaces, warnings stay private.

set(FELDWERK_WARNINGS -Wall -Wextra -Wpedantic)

# A library of the project: its public headers are include/feldwerk/, its internal ones
# stay beside their sources and are included from the source root ("platform/graph/...").
function(feldwerk_library target export_name)
  add_library(${target} STATIC ${ARGN})
  add_library(feldwerk::${export_name} ALIAS ${target})
  target_compile_features(${target} PUBLIC cxx_std_20)
  target_compile_options(${target} PRIVATE ${FELDWERK_WARNINGS})
  target_include_directories(${target}
    PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
           $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>
    PRIVATE ${PROJECT_SOURCE_DIR})
  set_target_properties(${target} PROPERTIES
    EXPORT_NAME ${export_name}
    CXX_EXTENSIONS OFF
    POSITION_INDEPENDENT_CODE ON)
endfunction()

# A program of the project's own (a test, a benchmark, a fuzz target, a tool): C++20 and
# warnings on, the internal headers in reach, the run folder's path known
# (FELDWERK_RUN_DIR) and its files built first, and linked with the libraries after LINK,
# which the calling folder's CMakeLists names.
#   feldwerk_program(<target> <source> LINK <library>...)
function(feldwerk_program target source)
  cmake_parse_arguments(arg "" "" "LINK" ${ARGN})
  if(arg_UNPARSED_ARGUMENTS OR NOT arg_LINK)
    message(FATAL_ERROR "feldwerk_program(${target} ${source} LINK <library>...): "
                        "name what it links after LINK, and nothing else")
  endif()
  add_executable(${target} ${source})
  target_compile_features(${target} PRIVATE cxx_std_20)
  target_compile_options(${target} PRIVATE ${FELDWERK_WARNINGS})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  set_target_properties(${target} PROPERTIES CXX_EXTENSIONS OFF)
  target_link_libraries(${target} PRIVATE ${arg_LINK})
  target_compile_definitions(${target} PRIVATE FELDWERK_RUN_DIR="${FELDWERK_RUN_DIR}")
  add_dependencies(${target} feldwerk_run_files)
endfunction()

# Programs that link the same libraries: one per source file named after SOURCES (of the
# calling folder), each a feldwerk_program named as its file without .cpp; with PREFIX,
# named <prefix> and the file's name less its last word instead (fuzz_data_files for
# data_files_fuzz.cpp). Sets <out_var> to their targets.
#   feldwerk_programs(<out_var> [PREFIX <prefix>] LINK <library>... SOURCES <file>...)
function(feldwerk_programs out_var)
  cmake_parse_arguments(arg "" "PREFIX" "LINK;SOURCES" ${ARGN})
  if(arg_UNPARSED_ARGUMENTS OR NOT arg_SOURCES)
    message(FATAL_ERROR "feldwerk_programs(${out_var} [PREFIX <prefix>] LINK <library>... "
                        "SOURCES <file>...): name the source files after SOURCES")
  endif()
  set(targets "")
  foreach(source ${arg_SOURCES})
    get_filename_component(name ${source} NAME_WE)
    if(arg_PREFIX)
      string(REGEX REPLACE "_[^_]*$" "" name ${name})
      set(name ${arg_PREFIX}${name})
    endif()
    feldwerk_program(${name} ${source} LINK ${arg_LINK})
    list(APPEND targets ${name})
  endforeach()
  set(${out_var} ${targets} PARENT_SCOPE)
endfunction()

# Where the packages of the tests and benchmarks come from.
if(WIN32 AND CMAKE_CROSSCOMPILING)
  set(FELDWERK_PACKAGES_FROM "scripts/windows-deps builds them")
else()
  set(FELDWERK_PACKAGES_FROM "scripts/bootstrap test installs them")
endif()

# A part of the project's own (the tests, the benchmarks) that needs packages this machine
# lacks: an error with FELDWERK_REQUIRE_PACKAGES (scripts/test sets it), else the part is
# left out and named, with the packages it lacks, in the one line the configure prints at
# its end (feldwerk_report_left_out). The caller returns from its folder after this.
#   feldwerk_leave_out(<part> <package>...)
function(feldwerk_leave_out part)
  list(JOIN ARGN ", " packages)
  if(FELDWERK_REQUIRE_PACKAGES)
    message(FATAL_ERROR "The ${part} need ${packages}, which this machine lacks: "
                        "${FELDWERK_PACKAGES_FROM}.")
  endif()
  set_property(GLOBAL APPEND PROPERTY FELDWERK_LEFT_OUT "the ${part} (${packages})")
endfunction()

function(feldwerk_report_left_out)
  get_property(left_out GLOBAL PROPERTY FELDWERK_LEFT_OUT)
  if(left_out)
    list(JOIN left_out ", " left_out)
    message(NOTICE "feldwerk: left out, for want of packages: ${left_out}; "
                   "${FELDWERK_PACKAGES_FROM}")
  endif()
endfunction()
