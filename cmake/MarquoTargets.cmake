# Helpers shared by every folder's CMakeLists.

# Warnings on and clean for the project's own code.
function(marquo_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
    -Wcast-align -Woverloaded-virtual -Wconversion -Wsign-conversion
    -Wnull-dereference -Wdouble-promotion -Wformat=2 -Wimplicit-fallthrough
    $<$<BOOL:${MARQUO_WERROR}>:-Werror>)
endfunction()

# marquo_library(NAME DIR <folder> [SHARED] [DEPS ...] [PUBLIC_DEPS ...])
# One library from every .cpp below a folder, so that a new file needs no CMake edit.
function(marquo_library name)
  cmake_parse_arguments(ARG "SHARED" "DIR" "DEPS;PUBLIC_DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  if(ARG_SHARED)
    add_library(${name} SHARED ${sources})
  else()
    add_library(${name} STATIC ${sources})
  endif()
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_DEPS})
  target_compile_options(${name} PRIVATE ${MARQUO_FUZZ_FLAGS})
  marquo_warnings(${name})
endfunction()

# marquo_test(NAME DIR <folder> DEPS ... [GPU_SUITES pattern])
# One test program per top-level folder. Suites whose name starts with "Gpu" draw on the
# real GL context and get the "gpu" label and a few llvmpipe threads; suites that start
# with "Net" get "net", "Ui" get "ui"; the rest are "unit".
function(marquo_test name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE
    MARQUO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    MARQUO_BINARY_DIR="${PROJECT_BINARY_DIR}"
    MARQUO_BUNDLE_RESOURCES="${MARQUO_BUNDLE_RESOURCES}")
  marquo_warnings(${name})
  set(env "LP_NUM_THREADS=2;TZ=UTC;LC_ALL=C.UTF-8")
  gtest_discover_tests(${name} TEST_PREFIX "${name}." TEST_FILTER "-Gpu*:Net*:Ui*"
    PROPERTIES LABELS unit ENVIRONMENT "${env}" DISCOVERY_TIMEOUT 60)
  gtest_discover_tests(${name} TEST_PREFIX "${name}." TEST_FILTER "Gpu*"
    PROPERTIES LABELS gpu ENVIRONMENT "${env}" DISCOVERY_TIMEOUT 60)
  gtest_discover_tests(${name} TEST_PREFIX "${name}." TEST_FILTER "Net*"
    PROPERTIES LABELS net ENVIRONMENT "${env}" DISCOVERY_TIMEOUT 60)
  gtest_discover_tests(${name} TEST_PREFIX "${name}." TEST_FILTER "Ui*"
    PROPERTIES LABELS ui ENVIRONMENT "${env}" DISCOVERY_TIMEOUT 60)
endfunction()

# marquo_bench(NAME SOURCES ... DEPS ...)
function(marquo_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE MARQUO_BUNDLE_RESOURCES="${MARQUO_BUNDLE_RESOURCES}")
  marquo_warnings(${name})
endfunction()

# marquo_platform_service(NAME [QT] [APP] [DEPS ...] [PUBLIC_DEPS ...]) in platform/<name>/CMakeLists.txt:
# the library marquo_<name> from the folder's sources, listed for the platform test program.
# The engine links every service except those marked QT (the engine never links Qt) or APP
# (services only the applications use, such as the location source).
function(marquo_platform_service name)
  cmake_parse_arguments(ARG "QT;APP" "" "DEPS;PUBLIC_DEPS" ${ARGN})
  marquo_library(marquo_${name} DIR ${CMAKE_CURRENT_SOURCE_DIR} DEPS ${ARG_DEPS} PUBLIC_DEPS ${ARG_PUBLIC_DEPS})
  set_property(GLOBAL APPEND PROPERTY MARQUO_PLATFORM_LIBS marquo_${name})
  if(NOT ARG_QT AND NOT ARG_APP)
    set_property(GLOBAL APPEND PROPERTY MARQUO_ENGINE_PLATFORM_LIBS marquo_${name})
  endif()
endfunction()

# Adds every child folder that has a CMakeLists.txt, so that a new service or stage needs
# no edit of its parent.
function(marquo_add_children)
  file(GLOB children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(child ${children})
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# marquo_generated_resource(NAME <file name in Contents/Resources> COMMAND ... DEPENDS ...)
# A resource made at build time by a tool; it becomes part of the bundle target.
function(marquo_generated_resource)
  cmake_parse_arguments(ARG "" "NAME" "COMMAND;DEPENDS" ${ARGN})
  set(output ${MARQUO_BUNDLE_RESOURCES}/${ARG_NAME})
  add_custom_command(OUTPUT ${output} COMMAND ${ARG_COMMAND} DEPENDS ${ARG_DEPENDS}
    COMMENT "Generating ${ARG_NAME}" VERBATIM)
  string(MAKE_C_IDENTIFIER "resource_${ARG_NAME}" target)
  add_custom_target(${target} DEPENDS ${output})
  add_dependencies(marquo_bundle ${target})
endfunction()
