# Every outside library comes from the distribution's packages (scripts/setup.sh).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(fmt REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(CURL REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(GTest REQUIRED)
find_package(CLI11 REQUIRED)
find_package(utf8cpp REQUIRED)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
find_package(SDL2 REQUIRED)
pkg_check_modules(SDL2X REQUIRED IMPORTED_TARGET SDL2_ttf SDL2_image SDL2_mixer)
if(CLIENT_BENCH)
  find_package(benchmark REQUIRED)
endif()

# Header-only libraries without a CMake package.
add_library(dep_asio INTERFACE)
target_compile_definitions(dep_asio INTERFACE ASIO_STANDALONE ASIO_NO_DEPRECATED)
target_link_libraries(dep_asio INTERFACE Threads::Threads)

add_library(dep_httplib INTERFACE)
target_link_libraries(dep_httplib INTERFACE Threads::Threads)
# The distribution builds the library part of cpp-httplib separately.
pkg_check_modules(HTTPLIB IMPORTED_TARGET cpp-httplib)
if(HTTPLIB_FOUND)
  target_link_libraries(dep_httplib INTERFACE PkgConfig::HTTPLIB)
endif()

# What every layer may use.
add_library(dep_common INTERFACE)
target_link_libraries(dep_common INTERFACE nlohmann_json::nlohmann_json fmt::fmt utf8cpp)

add_library(dep_sdl INTERFACE)
target_link_libraries(dep_sdl INTERFACE SDL2::SDL2 PkgConfig::SDL2X)
