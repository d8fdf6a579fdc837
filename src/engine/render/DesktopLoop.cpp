#include "engine/render/DesktopLoop.h"

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#include "engine/Director.h"
#include "engine/render/HeadlessRenderer.h"
#include "engine/render/OffscreenTarget.h"
#include "engine/render/SdlRenderer.h"
#include "engine/ui/TextField.h"
#include "platform/Clock.h"
#include "platform/Log.h"

namespace engine {

namespace {
std::atomic<bool> interrupted{false};
extern "C" void onSignal(int) { interrupted = true; }

// Waits until the clock reads the time (ns) and returns what it read then, never earlier:
// asleep for the coarse part, yielding for the last half millisecond a sleep may overshoot.
template <class Now>
int64_t waitUntil(int64_t at, Now now) {
    constexpr int64_t kFineNs = 500'000;
    int64_t t = now();
    if (at - t > kFineNs) std::this_thread::sleep_for(std::chrono::nanoseconds(at - t - kFineNs));
    while ((t = now()) < at) std::this_thread::yield();
    return t;
}

int64_t steadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}  // namespace

DesktopLoop::DesktopLoop(DesktopOptions options) : opt_(std::move(options)) {}

DesktopLoop::~DesktopLoop() {
    if (director().getRenderer() == sdl_.get() || director().getRenderer() == headless_.get() ||
        (offscreen_ && director().getRenderer() == &offscreen_->renderer()))
        director().setRenderer(nullptr);
    sdl_.reset();
    offscreen_.reset();
    if (sdlRenderer_) SDL_DestroyRenderer(sdlRenderer_);
    if (window_) SDL_DestroyWindow(window_);
    // Video stays up until exit: shutting it down unloads the X libraries, which would leave
    // their one-time allocations unattributable for the leak checker.
}

bool DesktopLoop::open() {
    if (opt_.headless) {
        headless_ = std::make_unique<HeadlessRenderer>();
        director().setRenderer(headless_.get());
        director().setDesignResolution(director().getDesignResolutionSize(),
                                       Size{float(opt_.width), float(opt_.height)});
        std::signal(SIGINT, onSignal);
        std::signal(SIGTERM, onSignal);
        return true;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        platform::log("desktop: cannot start video ({}); run with --headless where there is no display",
                      SDL_GetError());
        return false;
    }
    videoStarted_ = true;
    window_ = SDL_CreateWindow(opt_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, opt_.width,
                               opt_.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        platform::log("desktop: cannot open a window ({})", SDL_GetError());
        return false;
    }
    // Scaled pictures are filtered, not blocky.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // SDL's software renderer, presenting straight to the window (X shared memory): its textures
    // are one copy in process memory. An OpenGL renderer on a software rasteriser keeps its
    // copies in process memory too, and its driver adds its compiler, threads and buffers; by
    // default SDL would also present the software renderer's frame through such a renderer.
    // SDL_RENDER_DRIVER and SDL_FRAMEBUFFER_ACCELERATION in the environment still choose.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!sdlRenderer_) sdlRenderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (!sdlRenderer_) {
        platform::log("desktop: cannot create a renderer ({})", SDL_GetError());
        return false;
    }
    sdl_ = std::make_unique<SdlRenderer>(sdlRenderer_);
    director().setRenderer(sdl_.get());
    applyFit();
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(sdlRenderer_, &info);
    platform::log("desktop: window {}x{} ({} video, {} renderer)", opt_.width, opt_.height,
                  SDL_GetCurrentVideoDriver(), info.name ? info.name : "?");
    std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (driver == "offscreen" || driver == "dummy")
        platform::log("desktop: no display found, frames are drawn off-screen (set DISPLAY to see a window)");
    return true;
}

std::string DesktopLoop::rendererName() const {
    SDL_RendererInfo info{};
    if (!sdlRenderer_ || SDL_GetRendererInfo(sdlRenderer_, &info) != 0 || !info.name) return "";
    return info.name;
}

void DesktopLoop::applyFit() {
    int pw = opt_.width, ph = opt_.height;
    if (sdlRenderer_) SDL_GetRendererOutputSize(sdlRenderer_, &pw, &ph);
    if (pw <= 0 || ph <= 0) return;
    director().setDesignResolution(director().getDesignResolutionSize(), Size{float(pw), float(ph)});
    if (sdl_) {
        RenderView v;
        v.pixelWidth = pw;
        v.pixelHeight = ph;
        v.scale = director().getContentScale();
        v.origin = director().getVisibleOrigin();
        sdl_->setView(v);
    }
}

Vec2 DesktopLoop::windowToDesign(float x, float y) const {
    // Window coordinates can differ from renderer pixels on high-density screens.
    float ratio = 1;
    int pw = opt_.width, ph = opt_.height;
    if (window_ && sdlRenderer_) {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window_, &ww, &wh);
        SDL_GetRendererOutputSize(sdlRenderer_, &pw, &ph);
        if (ww > 0) ratio = float(pw) / float(ww);
    }
    float scale = director().getContentScale();
    Vec2 o = director().getVisibleOrigin();
    return {x * ratio / scale + o.x, (float(ph) - y * ratio) / scale + o.y};
}

void DesktopLoop::handleEvent(const SDL_Event& e) {
    // Typing goes to the attached text field first (text input, backspace, return).
    if (ui::TextInput::instance().handleSdlEvent(e)) return;
    auto& events = director().eventDispatcher();
    switch (e.type) {
        case SDL_QUIT: quit_ = true; break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) applyFit();
            if (e.window.event == SDL_WINDOWEVENT_MINIMIZED && onEnterBackground) onEnterBackground();
            if (e.window.event == SDL_WINDOWEVENT_RESTORED && onEnterForeground) onEnterForeground();
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && mouseDown_) {
                mouseDown_ = false;
                events.cancelAllTouches();
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT && !mouseDown_) {
                mouseDown_ = true;
                events.touchBegan(0, windowToDesign(float(e.button.x), float(e.button.y)));
            }
            break;
        case SDL_MOUSEMOTION:
            if (mouseDown_) events.touchMoved(0, windowToDesign(float(e.motion.x), float(e.motion.y)));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT && mouseDown_) {
                mouseDown_ = false;
                events.touchEnded(0, windowToDesign(float(e.button.x), float(e.button.y)));
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (e.key.repeat) break;
            KeyCode k = e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK ? KeyCode::BACK
                        : e.key.keysym.sym == SDLK_MENU                                      ? KeyCode::MENU
                                                                                              : KeyCode::OTHER;
            if (e.type == SDL_KEYDOWN) events.keyPressed(k);
            else events.keyReleased(k);
            break;
        }
        default: break;
    }
}

void DesktopLoop::frame(bool last) {
    bool shoot = last && !opt_.screenshot.empty();
    if (shoot && headless_) {
        // Headless runs draw their last frame off-screen so that it can be saved.
        offscreen_ = std::make_unique<OffscreenTarget>(opt_.width, opt_.height);
        RenderView v;
        v.pixelWidth = opt_.width;
        v.pixelHeight = opt_.height;
        v.scale = director().getContentScale();
        v.origin = director().getVisibleOrigin();
        offscreen_->renderer().setView(v);
        director().setRenderer(&offscreen_->renderer());
        director().tick();
        screenshotOk_ = offscreen_->ok() && offscreen_->renderer().saveScreenshot(opt_.screenshot);
        director().setRenderer(headless_.get());
        return;
    }
    if (shoot && sdl_) sdl_->requestScreenshot(opt_.screenshot);
    director().tick();
    if (shoot && sdl_) screenshotOk_ = sdl_->lastScreenshotOk();
}

int DesktopLoop::run() {
    int64_t started = steadyNs();
    while (!quit_ && !interrupted) {
        if (videoStarted_) {
            SDL_Event e;
            while (SDL_PollEvent(&e)) handleEvent(e);
            if (quit_) break;
        }
        bool last = finishNext_ || (opt_.frames > 0 && framesRun_ + 1 >= opt_.frames);
        frame(last);
        ++framesRun_;
        if (last) break;
        // A frame starts no sooner than one interval after the previous one started, so the
        // loop never runs above its rate (the adaptive rate reads a faster loop as spare
        // capacity); a late frame does not make the next ones hurry.
        // On the system clock the wait is measured from the director's own last tick, so every
        // frame length it hands over is at least the interval; a stepped clock paces on wall time.
        const auto interval = int64_t(director().getAnimationInterval() * 1e9);
        if (opt_.stepClock) {
            stepCarryNs_ += interval;
            opt_.stepClock->advance(stepCarryNs_ / 1'000'000);
            stepCarryNs_ %= 1'000'000;
        }
        if (platform::systemClockInstalled() && director().lastTickNs() >= 0)
            waitUntil(director().lastTickNs() + interval, [] { return platform::nowNs(); });
        else
            started = waitUntil(started + interval, steadyNs);
        started = steadyNs();
    }
    if (!opt_.screenshot.empty() && (framesRun_ == 0 || !screenshotOk_)) {
        if (framesRun_ == 0) platform::log("desktop: no frame drawn, no screenshot");
        return 1;
    }
    if (!opt_.screenshot.empty()) platform::log("desktop: screenshot {}", opt_.screenshot);
    return 0;
}

}  // namespace engine
