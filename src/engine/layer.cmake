target_link_libraries(client_engine PUBLIC dep_sdl)
# Parts of large sheets are read row by row (engine/display/PngRows.h).
find_package(PNG REQUIRED)
target_link_libraries(client_engine PUBLIC PNG::PNG)
