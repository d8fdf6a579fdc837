#include "app/util/Http.h"

namespace util {

uint64_t httpString(const std::string& url, std::function<void(const platform::HttpResponse&)> onDone,
                    int64_t timeoutMs) {
    platform::HttpRequest request;
    request.method = platform::HttpMethod::Get;
    request.url = url;
    request.timeoutMs = timeoutMs;
    // Every outcome reaches the caller; one without a callback still sends the request.
    return platform::httpClient().send(std::move(request), [done = std::move(onDone)](const platform::HttpResponse& r) {
        if (done) done(r);
    });
}

}  // namespace util
