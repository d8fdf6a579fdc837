#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/Http.h"

namespace util {

// The time-out of httpString.
inline constexpr int64_t kHttpStringTimeoutMs = 8000;

// Starts an HTTP GET whose answer is read as text and returns the request's id. When it completes
// or fails (time-out included) onDone gets the response, if given; callers read its status (200 is
// success) and its body. The time-out is on the client clock.
uint64_t httpString(const std::string& url, std::function<void(const platform::HttpResponse&)> onDone,
                    int64_t timeoutMs = kHttpStringTimeoutMs);

}  // namespace util
