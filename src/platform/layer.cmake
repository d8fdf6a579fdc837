# Libraries of the operating-system services layer.
target_link_libraries(client_platform PUBLIC SQLite::SQLite3 CURL::libcurl OpenSSL::Crypto PkgConfig::LIBZIP dep_sdl Threads::Threads)
