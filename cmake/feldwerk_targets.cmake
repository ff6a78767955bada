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

# A program of the project's own (tests, benchmarks, fuzz targets, the demo): warnings on,
# and the internal headers in reach. The first word of the file name says what it links:
#   numeric_*  the number library
#   demo_*     the demo program's screen (with FELDWERK_DEMO)
#   window_*   the window display and the field module
#   others     the field module (and with it the platform)
function(feldwerk_program target source)
  add_executable(${target} ${source})
  target_compile_options(${target} PRIVATE ${FELDWERK_WARNINGS})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  set_target_properties(${target} PROPERTIES CXX_EXTENSIONS OFF)
  get_filename_component(name ${source} NAME_WE)
  if(name MATCHES "^numeric_")
    target_link_libraries(${target} PRIVATE feldwerk_numeric)
  elseif(name MATCHES "^demo_" AND TARGET feldwerk_demo)
    target_link_libraries(${target} PRIVATE feldwerk_demo)
  else()
    target_link_libraries(${target} PRIVATE feldwerk_fieldio)
  endif()
  if(name MATCHES "^window_")
    target_link_libraries(${target} PRIVATE feldwerk_window)
  endif()
  target_compile_definitions(${target} PRIVATE FELDWERK_RUN_DIR="${FELDWERK_RUN_DIR}")
  add_dependencies(${target} feldwerk_data)
endfunction()

# Every *_<kind>.cpp of the calling folder as one program (feldwerk_program); sets
# <out_var> to the list of targets. A prefix names the targets (fuzz_ for the fuzz
# targets); without one a target is named as its file. EXCLUDE and ONLY are regular
# expressions on the file's name: the files that match the one are left out, and so are
# those that do not match the other.
function(feldwerk_programs kind out_var)
  cmake_parse_arguments(arg "" "PREFIX;EXCLUDE;ONLY" "" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_${kind}.cpp)
  set(targets "")
  foreach(source ${sources})
    get_filename_component(name ${source} NAME_WE)
    if(arg_EXCLUDE AND name MATCHES "${arg_EXCLUDE}")
      continue()
    endif()
    if(arg_ONLY AND NOT name MATCHES "${arg_ONLY}")
      continue()
    endif()
    if(arg_PREFIX)
      string(REGEX REPLACE "_${kind}$" "" short ${name})
      set(target ${arg_PREFIX}${short})
    else()
      set(target ${name})
    endif()
    feldwerk_program(${target} ${source})
    list(APPEND targets ${target})
  endforeach()
  set(${out_var} ${targets} PARENT_SCOPE)
endfunction()
