#include <CLI/CLI.hpp>

#include "platform/Log.h"
#include "testserver/GameServer.h"
#include "testserver/Hostile.h"
#include "testserver/PlayScript.h"
#include "testserver/script/tips.h"
#include "testserver/web/UpdateStandIn.h"
#include "testserver/web/WebStandIn.h"

// The game server of the local play command, and the web stand-in of the login, on loopback only.
int main(int argc, char** argv) {
    CLI::App cli{"Local game server for play and tests (listens on 127.0.0.1 only)"};
    int port = 7863;
    // -1 means not started, because 0 is a valid request for a free port. The range check covers
    // values given on the command line, not this default.
    int webPort = -1;
    int updatePort = -1;
    std::string res = "res";
    cli.add_option("--port", port, "port to listen on (0 picks a free one)")->check(CLI::Range(0, 65535));
    cli.add_option("--web-port", webPort, "port of the login web stand-in (0 picks a free one; default: none)")
        ->check(CLI::Range(0, 65535));
    cli.add_option("--update-port", updatePort, "port of the centre server stand-in with the sample sub-packages (default: none)")
        ->check(CLI::Range(0, 65535));
    cli.add_option("--res", res, "resource folder of the play data");
    std::string world;
    cli.add_option("--world", world, "the living world's data file (default: the one beside the server's code)");
    std::vector<std::string> open;
    cli.add_option("--open", open, "a screen the server opens with its demo event once a client has entered the game");
    bool hostile = false;
    cli.add_flag("--hostile", hostile, "send every client that enters the game the hostile set (texts far too long, a flood)");
    // Returns from main by itself on --help or a bad option, so nothing below has started by then.
    CLI11_PARSE(cli, argc, argv);

    try {
        testserver::GameServer server(static_cast<uint16_t>(port));
        server.setResDir(res);
        server.setWorldFile(world);
        testserver::script::demoPanelsToOpen() = open;
        testserver::hostile::onEntry() = hostile;
        std::unique_ptr<testserver::WebStandIn> web;
        // Holds whatever installPlay returns, type-erased, until the server has stopped. Being
        // declared after the server and web, it is destroyed before both.
        std::shared_ptr<void> play;
        if (webPort >= 0) {
            web = std::make_unique<testserver::WebStandIn>(static_cast<uint16_t>(webPort));
            play = testserver::installPlay(server, *web);
            platform::log("testserver: login web stand-in on {}", web->baseUrl());
        } else {
            testserver::installPlayScript(server);
        }
        std::unique_ptr<testserver::UpdateStandIn> update;
        if (updatePort >= 0) {
            // Local play goes on without it when its port is taken.
            try {
                update = std::make_unique<testserver::UpdateStandIn>(static_cast<uint16_t>(updatePort));
                update->loadSample();
                platform::log("testserver: centre server stand-in on {}", update->baseUrl());
            } catch (const std::exception& e) {
                platform::log("testserver: no centre server stand-in ({})", e.what());
            }
        }
        server.stopOnSignals();
        // Asks the server for its port, since the option may have been 0.
        platform::log("testserver: listening on 127.0.0.1:{}", server.port());
        server.run();
        platform::log("testserver: stopped");
    } catch (const std::exception& e) {
        platform::log("testserver: {}", e.what());
        return 1;
    }
    return 0;
}
