# The kept findings of every fuzz target (fuzz/regressions/NAME/), replayed by the suite in every
# tree: the target's entry linked with a plain driver instead of the fuzzing engine.
include(${CMAKE_CURRENT_LIST_DIR}/targets.cmake)
foreach(name ${CLIENT_FUZZ_TARGETS})
  add_executable(replay_${name} ${PROJECT_SOURCE_DIR}/fuzz/${name}_fuzz.cpp ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp
                 ${CLIENT_FUZZ_EXTRA_${name}})
  target_link_libraries(replay_${name} PRIVATE client_app)
  client_light_debug(replay_${name})
  add_test(NAME fuzz.replay.${name} COMMAND replay_${name} ${PROJECT_SOURCE_DIR}/fuzz/regressions/${name}
           WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
  set_tests_properties(fuzz.replay.${name} PROPERTIES LABELS fuzz
                       ENVIRONMENT "${CLIENT_TEST_ENV};CLIENT_DATA_DIR=${CMAKE_BINARY_DIR}/testdata/fuzz.replay.${name}")
endforeach()
target_link_libraries(replay_panel PRIVATE testserver_lib)
target_link_libraries(replay_net PRIVATE testserver_lib)
# The seed writer in a plain tree too (not built by default): seeds to look at or to replay.
add_executable(seed_corpus_plain EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/fuzz/seed_corpus.cpp
               ${PROJECT_SOURCE_DIR}/fuzz/seed_others.cpp ${PROJECT_SOURCE_DIR}/fuzz/seed_panels.cpp ${PROJECT_SOURCE_DIR}/fuzz/seed_net_messages.cpp ${PROJECT_SOURCE_DIR}/fuzz/seed_net_markup.cpp ${PROJECT_SOURCE_DIR}/fuzz/seed_net_native.cpp ${PROJECT_SOURCE_DIR}/fuzz/NetRequests.cpp ${PROJECT_SOURCE_DIR}/fuzz/PanelWorld.cpp)
target_link_libraries(seed_corpus_plain PRIVATE client_app testserver_lib)
