#pragma once

// What the server's areas keep per connection number. Every set of records is known to the
// server's registry while it lives; when a session ends the game server drops that session's
// records from every set, so a finished session leaves nothing behind.
#include <cstddef>
#include <map>

namespace testserver {

class SessionRecordSet {
public:
    SessionRecordSet();
    virtual ~SessionRecordSet();
    // A copy is a set of its own; assigning copies the records, never the registration.
    SessionRecordSet(const SessionRecordSet&) : SessionRecordSet() {}
    SessionRecordSet& operator=(const SessionRecordSet&) { return *this; }

    virtual void forgetSession(int session) = 0;
    virtual size_t sessionsKept() const = 0;
};

// One record of T per connection number, used as a map.
template <class T>
class SessionRecords : public SessionRecordSet, public std::map<int, T> {
public:
    void forgetSession(int session) override { this->erase(session); }
    size_t sessionsKept() const override { return this->size(); }
};

// Drops the records of that connection number from every set.
void forgetSessionRecords(int session);
// The records every set keeps, together.
size_t sessionRecordCount();

}  // namespace testserver
