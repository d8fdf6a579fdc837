target_link_libraries(client_app PUBLIC CLI11::CLI11)

# The characters allowed in player-typed names, generated from the GB 2312 code table.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(_gb2312_out ${CMAKE_BINARY_DIR}/generated/app/Gb2312Chars.cpp)
add_custom_command(OUTPUT ${_gb2312_out}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated/app
  COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/tools/codegen/gb2312_chars.py ${_gb2312_out}
  DEPENDS ${PROJECT_SOURCE_DIR}/tools/codegen/gb2312_chars.py
  COMMENT "Generating the GB 2312 name-character list")
target_sources(client_app PRIVATE ${_gb2312_out})

# Call traces of the error hook.
# The libbacktrace backend gives function names, files and lines from the debug information; it links
# the compiler's own libbacktrace.
find_package(boost_stacktrace_backtrace 1.74 CONFIG REQUIRED)
target_link_libraries(client_app PUBLIC Boost::stacktrace_backtrace backtrace ${CMAKE_DL_LIBS})
target_compile_definitions(client_app PRIVATE BOOST_STACKTRACE_LINK)
