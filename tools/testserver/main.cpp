#include <CLI/CLI.hpp>

#include "platform/Log.h"
#include "testserver/GameServer.h"
#include "testserver/PlayScript.h"

// The game server of the local play command, on loopback only.
int main(int argc, char** argv) {
    CLI::App cli{"Local game server for play and tests (listens on 127.0.0.1 only)"};
    int port = 7863;
    std::string res = "res";
    cli.add_option("--port", port, "port to listen on (0 picks a free one)")->check(CLI::Range(0, 65535));
    cli.add_option("--res", res, "resource folder of the play data");
    CLI11_PARSE(cli, argc, argv);

    try {
        testserver::GameServer server(static_cast<uint16_t>(port));
        server.setResDir(res);
        testserver::installPlayScript(server);
        server.stopOnSignals();
        platform::log("testserver: listening on 127.0.0.1:{}", server.port());
        server.run();
        platform::log("testserver: stopped");
    } catch (const std::exception& e) {
        platform::log("testserver: {}", e.what());
        return 1;
    }
    return 0;
}
