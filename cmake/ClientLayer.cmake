# client_add_layer(NAME [DEPENDENCY_LAYERS...])
# Builds the library client_NAME from every .cpp under src/NAME. The sources are globbed so that a
# new file needs no edit here; external libraries are added in src/NAME/layer.cmake.
# The layers are shared libraries (CLIENT_SHARED_LAYERS): an edit relinks its own layer, not every
# program that holds it. The fuzz build links them statically.
function(client_add_layer name)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${name}/*.cpp)
  if(CLIENT_SHARED_LAYERS)
    add_library(client_${name} SHARED ${srcs})
  else()
    add_library(client_${name} STATIC ${srcs} ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  # The include path of a layer is its own folder and, through its dependencies, the layers below:
  # a folder of the build tree holding one link, NAME -> src/NAME, so that "NAME/..." names a file
  # of this layer and a layer above it is not found.
  set(_inc ${CMAKE_BINARY_DIR}/include/${name})
  file(MAKE_DIRECTORY ${_inc})
  if(NOT EXISTS ${_inc}/${name})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${name} ${_inc}/${name} SYMBOLIC)
  endif()
  target_include_directories(client_${name} PUBLIC ${_inc})
  target_link_libraries(client_${name} PUBLIC dep_common)
  foreach(dep IN LISTS ARGN)
    target_link_libraries(client_${name} PUBLIC client_${dep})
  endforeach()
  client_use_pch(client_${name})
  if(EXISTS ${PROJECT_SOURCE_DIR}/src/${name}/layer.cmake)
    include(${PROJECT_SOURCE_DIR}/src/${name}/layer.cmake)
  endif()
endfunction()

# The JSON library (behind platform/Json.h, which nearly every source includes) and the standard
# headers most sources use, compiled once a target. Named as system headers, so the generated
# header holds no checkout path and the precompiled header is served from the compiler cache.
set(CLIENT_PCH_HEADERS <algorithm> <functional> <map> <memory> <optional> <string> <string_view>
    <unordered_map> <vector> <nlohmann/json.hpp>)
function(client_use_pch target)
  if(CLIENT_PCH)
    target_precompile_headers(${target} PRIVATE ${CLIENT_PCH_HEADERS})
  endif()
endfunction()

# Test and benchmark programs: line tables are enough for their back traces.
function(client_light_debug target)
  if(CMAKE_BUILD_TYPE MATCHES "RelWithDebInfo|Debug")
    target_compile_options(${target} PRIVATE -g1)
  endif()
endfunction()

# Test programs' own code: it drives the client rather than being it, so it is compiled for a
# quick build (every sanitizer check stays; the client's libraries keep their tree's level): -O0,
# which compiles a test file in about two thirds of the time of -O1 (a third with clang under the
# sanitizers), except -Og under GCC's sanitizers, whose -O0 is no faster there. A test whose own
# work is heavy (a regular expression over every source) asks for -O1 on its file.
function(client_test_code target)
  client_light_debug(${target})
  if(CLIENT_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Og)
  else()
    target_compile_options(${target} PRIVATE -O0)
  endif()
endfunction()

# What every test run gets: the checkout to read data from and the client it may start.
set(CLIENT_TEST_ENV "CLIENT_RES_DIR=${PROJECT_SOURCE_DIR}/res;CLIENT_SOURCE_DIR=${PROJECT_SOURCE_DIR}")

# client_add_test_suite(DIR LIBS...)
# One GoogleTest executable test_DIR from every .cpp under tests/DIR.
function(client_add_test_suite dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${dir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(test_${dir} ${srcs})
  target_include_directories(test_${dir} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/tools)
  target_link_libraries(test_${dir} PRIVATE ${ARGN} client_test_main)
  client_use_pch(test_${dir})
  client_test_code(test_${dir})
  gtest_discover_tests(test_${dir} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                       PROPERTIES ENVIRONMENT "${CLIENT_TEST_ENV}")
endfunction()

# client_add_bench(NAME LIBS...) from bench/NAME.cpp
function(client_add_bench name)
  add_executable(bench_${name} ${PROJECT_SOURCE_DIR}/bench/${name}.cpp)
  target_include_directories(bench_${name} PRIVATE ${PROJECT_SOURCE_DIR}/tools ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(bench_${name} PRIVATE ${ARGN} benchmark::benchmark benchmark::benchmark_main)
  client_light_debug(bench_${name})
endfunction()
