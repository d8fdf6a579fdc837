#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/Geometry.h"

namespace platform {
class ManualClock;
}

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;

namespace engine {

class Renderer;
class HeadlessRenderer;
class SdlRenderer;
class OffscreenTarget;

struct DesktopOptions {
    bool headless = false;   // no window, no SDL video; frames are stepped and nothing is drawn
    int frames = 0;          // quit after this many frames; 0 runs until the window closes
    std::string screenshot;  // PNG of the last frame, written before quitting
    std::string title = "Game client";
    int width = 1334;  // window size in pixels
    int height = 750;
    // When set, the loop moves this clock on by one frame interval after every frame (tests: the
    // game's time then runs by frames, whatever the machine's speed); frames still pace on wall time.
    platform::ManualClock* stepClock = nullptr;
};

// The desktop frame loop around the director: a window (or none), input as touches and keys,
// frames paced at the director's frame interval, the fit rule applied to the window size.
// Mouse button 1 is touch 0; Escape is the back key and the menu key is the menu key.
class DesktopLoop {
public:
    explicit DesktopLoop(DesktopOptions options);
    ~DesktopLoop();
    DesktopLoop(const DesktopLoop&) = delete;
    DesktopLoop& operator=(const DesktopLoop&) = delete;

    // Creates the window and renderer (or the headless backend) and installs it in the director
    // with the design resolution fitted to it. False, with a console line, when no window can
    // be opened.
    bool open();
    // The SDL renderer's name ("software", "opengl", ...); "" before open() and when headless.
    std::string rendererName() const;
    // Runs frames until quit; 0 when the run ended normally (a requested screenshot written).
    int run();
    void requestQuit() { quit_ = true; }
    // Ends the run after the next frame, which is drawn as the last one (with the screenshot).
    void finishWithNextFrame() { finishNext_ = true; }
    // The file the last frame of the next run is saved to; run() may then be called again, going
    // on with the same window (a second look in one session).
    void setScreenshot(std::string file) {
        opt_.screenshot = std::move(file);
        finishNext_ = false;
    }
    // The window was minimised (the desktop's "background") or restored.
    std::function<void()> onEnterBackground;
    std::function<void()> onEnterForeground;
    int framesRun() const { return framesRun_; }

    // Window pixel to design point under the current fit (also used by tests).
    Vec2 windowToDesign(float x, float y) const;
    // Feeds one SDL event to the director's dispatcher.
    void handleEvent(const SDL_Event& e);

private:
    void applyFit();
    void frame(bool last);

    DesktopOptions opt_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdlRenderer_ = nullptr;
    std::unique_ptr<SdlRenderer> sdl_;
    std::unique_ptr<HeadlessRenderer> headless_;
    std::unique_ptr<OffscreenTarget> offscreen_;
    bool videoStarted_ = false;
    bool quit_ = false;
    bool finishNext_ = false;
    bool mouseDown_ = false;
    int framesRun_ = 0;
    int64_t stepCarryNs_ = 0;  // what the stepped clock still owes of whole milliseconds
    bool screenshotOk_ = true;
};

}  // namespace engine
