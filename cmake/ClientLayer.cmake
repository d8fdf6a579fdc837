# client_add_layer(NAME [DEPENDENCY_LAYERS...])
# Builds the static library client_NAME from every .cpp under src/NAME. The sources are globbed
# so that a new file needs no edit here; external libraries are added in src/NAME/layer.cmake.
function(client_add_layer name)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${name}/*.cpp)
  add_library(client_${name} STATIC ${srcs} ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  target_include_directories(client_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(client_${name} PUBLIC dep_common)
  foreach(dep IN LISTS ARGN)
    target_link_libraries(client_${name} PUBLIC client_${dep})
  endforeach()
  target_compile_definitions(client_${name} PUBLIC CLIENT_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  if(EXISTS ${PROJECT_SOURCE_DIR}/src/${name}/layer.cmake)
    include(${PROJECT_SOURCE_DIR}/src/${name}/layer.cmake)
  endif()
endfunction()

# client_add_test_suite(DIR LIBS...)
# One GoogleTest executable test_DIR from every .cpp under tests/DIR.
function(client_add_test_suite dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${dir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(test_${dir} ${srcs})
  target_include_directories(test_${dir} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/tools)
  target_link_libraries(test_${dir} PRIVATE ${ARGN} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(test_${dir} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                       PROPERTIES ENVIRONMENT "CLIENT_RES_DIR=${PROJECT_SOURCE_DIR}/res")
endfunction()

# client_add_bench(NAME LIBS...) from bench/NAME.cpp
function(client_add_bench name)
  add_executable(bench_${name} ${PROJECT_SOURCE_DIR}/bench/${name}.cpp)
  target_include_directories(bench_${name} PRIVATE ${PROJECT_SOURCE_DIR}/tools ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(bench_${name} PRIVATE ${ARGN} benchmark::benchmark benchmark::benchmark_main)
endfunction()
