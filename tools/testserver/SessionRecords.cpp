#include "testserver/SessionRecords.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace testserver {

namespace {

struct Registry {
    std::mutex mutex;
    std::vector<SessionRecordSet*> sets;
};

// Never destroyed: a set can be held by a static made before the registry (a static pointer filled
// later), which the exit then destroys after it.
Registry& registry() {
    static Registry* r = new Registry;
    return *r;
}

}  // namespace

SessionRecordSet::SessionRecordSet() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.sets.push_back(this);
}

SessionRecordSet::~SessionRecordSet() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    std::erase(r.sets, this);
}

void forgetSessionRecords(int session) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    for (SessionRecordSet* s : r.sets) s->forgetSession(session);
}

size_t sessionRecordCount() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    size_t n = 0;
    for (const SessionRecordSet* s : r.sets) n += s->sessionsKept();
    return n;
}

}  // namespace testserver
