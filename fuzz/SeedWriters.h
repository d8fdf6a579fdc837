#pragma once

#include <string>

// The seed writers of the fuzz targets; each writes its seeds into the folder and returns the
// program's exit status (non-zero when it wrote too few).
namespace seeds {
int writeNet(const std::string& dir, const std::string& maps);
int writeHostile(const std::string& dir);
// The screens' seeds and the markup seeds come from one visit of every screen.
int writeScreens(const std::string& panelDir, const std::string& markupDir);
int writeLayout(const std::string& dir, const std::string& layouts);
int writeMap(const std::string& dir, const std::string& maps);
int writeUpdate(const std::string& dir);
int writeSettings(const std::string& dir);
}  // namespace seeds
