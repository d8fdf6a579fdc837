#pragma once

// The screen tour's contact sheet: one result file per screen beside its screenshot, and one
// HTML page of every screen of the registry with its picture, its outcome and what failed.
// Shards of the tour run side by side; each rewrites the page from all result files present,
// under a lock, so the last one to finish leaves the whole sheet.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/net/ChatMarkup.h"

namespace desktoptest::tour {

struct Outcome {
    // "passed", "refused" (by the function gate), "closed itself" (nothing of the game's state to
    // show) or "failed"
    std::string status;
    std::vector<std::string> notes;
};


// dir/<screen>.txt: the status on the first line, then one note a line.
inline void writeOutcome(const std::filesystem::path& dir, const std::string& screen, const Outcome& o) {
    std::ofstream f(dir / (screen + ".txt"), std::ios::trunc);
    f << o.status << "\n";
    for (const auto& n : o.notes) f << n << "\n";
}

inline bool readOutcome(const std::filesystem::path& dir, const std::string& screen, Outcome& o) {
    std::ifstream f(dir / (screen + ".txt"));
    if (!f || !std::getline(f, o.status)) return false;
    o.notes.clear();
    for (std::string line; std::getline(f, line);) o.notes.push_back(line);
    return true;
}

// Rewrites dir/index.html for the given screens (in that order).
inline void writeSheet(const std::filesystem::path& dir, const std::vector<std::string>& screens) {
    const std::string lockFile = (dir / ".sheet.lock").string();
    const int lock = ::open(lockFile.c_str(), O_CREAT | O_RDWR, 0644);
    if (lock >= 0) ::flock(lock, LOCK_EX);
    int passed = 0, refused = 0, failed = 0, missing = 0, closed = 0;
    std::ostringstream cards;
    for (const auto& s : screens) {
        Outcome o;
        const bool ran = readOutcome(dir, s, o);
        if (!ran) o.status = "not run";
        (o.status == "passed"          ? passed
         : o.status == "refused"       ? refused
         : o.status == "closed itself" ? closed
         : o.status == "failed"        ? failed
                                       : missing)++;
        cards << "<figure class=\"" << (ran ? o.status.substr(0, o.status.find(' ')) : "missing") << "\"><figcaption><b>" << ChatMarkup::escape(s)
              << "</b> " << ChatMarkup::escape(o.status) << "</figcaption>";
        if (ran && std::filesystem::exists(dir / (s + ".png")))
            cards << "<a href=\"" << ChatMarkup::escape(s) << ".png\"><img loading=\"lazy\" src=\"" << ChatMarkup::escape(s)
                  << ".png\" alt=\"" << ChatMarkup::escape(s) << "\"></a>";
        if (!o.notes.empty()) {
            cards << "<ul>";
            for (const auto& n : o.notes) cards << "<li>" << ChatMarkup::escape(n) << "</li>";
            cards << "</ul>";
        }
        cards << "</figure>\n";
    }
    const auto tmp = dir / ("index.html." + std::to_string(::getpid()));
    {
        std::ofstream f(tmp, std::ios::trunc);
        f << "<!doctype html><html><head><meta charset=\"utf-8\"><title>Screen tour</title><style>"
             "body{background:#222;color:#ddd;font:13px sans-serif}"
             "main{display:grid;grid-template-columns:repeat(auto-fill,minmax(440px,1fr));gap:10px}"
             "figure{margin:0;padding:6px;background:#333;border-left:6px solid #686}"
             "figure.failed{border-color:#c33}figure.refused{border-color:#cc3}figure.missing{border-color:#555}"
             "img{width:100%}ul{margin:4px 0;padding-left:18px;color:#f99}</style></head><body>\n"
          << "<h1>Screen tour</h1><p>" << screens.size() << " screens: " << passed << " passed, " << refused
          << " refused by the function gate, " << closed << " closed themselves, " << failed << " failed, " << missing << " not run.</p><main>\n"
          << cards.str() << "</main></body></html>\n";
    }
    std::error_code ec;
    std::filesystem::rename(tmp, dir / "index.html", ec);
    if (lock >= 0) {
        ::flock(lock, LOCK_UN);
        ::close(lock);
    }
}

}  // namespace desktoptest::tour
