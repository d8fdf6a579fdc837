// The entry of every test program: the process gets a data folder of its own, so no test reads or
// writes the user's settings store, and two test processes never share one.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::string pattern = (fs::temp_directory_path(ec) / "mmoclient-test-XXXXXX").string();
    if (ec || !::mkdtemp(pattern.data())) {
        std::perror("test: no scratch data folder");
        return 1;
    }
    ::setenv("CLIENT_DATA_DIR", pattern.c_str(), 1);
    ::setenv("XDG_DATA_HOME", pattern.c_str(), 1);
    ::unsetenv("CLIENT_WRITABLE_DIR");
    ::testing::InitGoogleMock(&argc, argv);
    const int result = RUN_ALL_TESTS();
    fs::remove_all(pattern, ec);
    return result;
}
