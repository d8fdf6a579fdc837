# The fuzz targets: fuzz/NAME_fuzz.cpp each, with the extra sources some of them need.
set(CLIENT_FUZZ_TARGETS net panel markup layout map update settings)
set(CLIENT_FUZZ_EXTRA_panel ${CMAKE_CURRENT_LIST_DIR}/PanelWorld.cpp)
set(CLIENT_FUZZ_EXTRA_net ${CMAKE_CURRENT_LIST_DIR}/NetRequests.cpp ${CMAKE_CURRENT_LIST_DIR}/NetWire.cpp)
