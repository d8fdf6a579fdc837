# Libraries of the operating-system services layer.
target_link_libraries(client_platform PUBLIC SQLite::SQLite3 CURL::libcurl OpenSSL::Crypto PkgConfig::LIBZIP dep_sdl Threads::Threads)
# Call traces for crash reports: libbacktrace gives function, file and line.
target_link_libraries(client_platform PUBLIC boost_stacktrace_backtrace ${CMAKE_DL_LIBS})
set_property(SOURCE ${PROJECT_SOURCE_DIR}/src/platform/CrashReporter.cpp APPEND PROPERTY COMPILE_DEFINITIONS BOOST_STACKTRACE_LINK)
