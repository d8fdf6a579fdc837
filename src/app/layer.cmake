target_link_libraries(client_app PUBLIC CLI11::CLI11)
