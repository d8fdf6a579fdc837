#pragma once

#include <algorithm>
#include <vector>

// The live instances of a manager kind, newest last. A full reload builds the new instance before
// the old one is destroyed, so `current` is the newest one still alive, never a freed one.
template <typename T>
class LiveInstances {
public:
    static void add(T* t) { list().push_back(t); }
    static void remove(T* t) {
        auto& l = list();
        l.erase(std::remove(l.begin(), l.end(), t), l.end());
    }
    static T* current() { return list().empty() ? nullptr : list().back(); }
    // Whether t is one of them (a pointer kept by another object may have outlived its instance).
    static bool has(const T* t) {
        const auto& l = list();
        return std::find(l.begin(), l.end(), t) != l.end();
    }

private:
    static std::vector<T*>& list() {
        static std::vector<T*> l;
        return l;
    }
};
