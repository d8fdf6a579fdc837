#include <CLI/CLI.hpp>

#include "platform/Log.h"

int main(int argc, char** argv) {
    CLI::App cli{"Game client"};
    bool headless = false;
    int frames = 0;
    std::string screenshot;
    cli.add_flag("--headless", headless, "run without a window");
    cli.add_option("--frames", frames, "quit after this many frames");
    cli.add_option("--screenshot", screenshot, "save the last frame as PNG before quitting");
    std::string server, web, account;
    cli.add_option("--server", server, "game server HOST:PORT (replaces the desktop test servers)");
    cli.add_option("--web", web, "centre-server base URL");
    cli.add_option("--account", account, "account name for the desktop login");
    CLI11_PARSE(cli, argc, argv);
    platform::log("client: start (headless {}, frames {})", headless, frames);
    return 0;
}
