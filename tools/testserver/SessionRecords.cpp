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

// Made by the first set, so it outlives every set of static storage.
Registry& registry() {
    static Registry r;
    return r;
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
