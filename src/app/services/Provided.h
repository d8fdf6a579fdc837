#pragma once

#include <memory>
#include <typeindex>
#include <utility>
#include <vector>

// The session's table of service implementations by interface. A module (or a test's recorder)
// provides an interface for as long as it keeps the returned token; the newest provider of an
// interface answers, and a withdrawn one leaves the one before it in place. Tokens hold the table
// weakly, so one that outlives its session withdraws nothing and frees nothing twice.
namespace services {

class Provided {
    struct Entry {
        std::type_index type;
        void* impl;
        uint64_t id;
    };
    struct Table {
        std::vector<Entry> entries;
        uint64_t next = 1;
    };

public:
    class Token {
    public:
        Token() = default;
        Token(const Token&) = delete;
        Token& operator=(const Token&) = delete;
        Token(Token&& o) noexcept : table_(std::move(o.table_)), id_(std::exchange(o.id_, 0)) {}
        Token& operator=(Token&& o) noexcept {
            if (this != &o) {
                reset();
                table_ = std::move(o.table_);
                id_ = std::exchange(o.id_, 0);
            }
            return *this;
        }
        ~Token() { reset(); }
        // Withdraws the provision now.
        void reset() {
            if (auto t = table_.lock(); t && id_) std::erase_if(t->entries, [this](const Entry& e) { return e.id == id_; });
            table_.reset();
            id_ = 0;
        }
        explicit operator bool() const { return id_ != 0 && !table_.expired(); }

    private:
        friend class Provided;
        Token(std::weak_ptr<Table> t, uint64_t id) : table_(std::move(t)), id_(id) {}
        std::weak_ptr<Table> table_;
        uint64_t id_ = 0;
    };

    template <class I>
    [[nodiscard]] Token provide(I* impl) {
        const uint64_t id = table_->next++;
        table_->entries.push_back({std::type_index(typeid(I)), static_cast<void*>(impl), id});
        return Token(table_, id);
    }

    // The newest provider of the interface, or null.
    template <class I>
    I* find() const {
        for (auto e = table_->entries.rbegin(); e != table_->entries.rend(); ++e)
            if (e->type == std::type_index(typeid(I))) return static_cast<I*>(e->impl);
        return nullptr;
    }

    size_t size() const { return table_->entries.size(); }

private:
    std::shared_ptr<Table> table_ = std::make_shared<Table>();
};

// The live session's table, or null without a session.
Provided* liveProvided();

// The newest provider of the interface in the live session, or null.
template <class I>
I* live() {
    Provided* p = liveProvided();
    return p ? p->find<I>() : nullptr;
}

}  // namespace services
