#pragma once

#include "image/geometry.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>

namespace cpx {

// Identifies the pixels of a picture as they were when it was taken: equal stamps mean equal
// pixels. Stamps are unique in the process, so stamps of different pictures never match.
using ChangeStamp = std::uint64_t;

// What is known about the changes to one block of pixels. Every write gives the block a new
// stamp once someone has taken the current one, so a stamp never stands for two contents.
// Writers that know where they write note their area; the log keeps the latest areas, so
// that someone holding an older stamp can learn where the pixels changed since. Any write
// whose area is not noted breaks the log: from then on only "everything may have changed" is
// known about the stamps before it.
class ChangeLog {
public:
    ChangeLog();
    ChangeLog(const ChangeLog&) = delete;
    ChangeLog& operator=(const ChangeLog&) = delete;

    // The current stamp, taken by a watcher: the next write gives a new one.
    ChangeStamp stamp() const;
    // The current stamp as a writer sees it before its noted write; the next write does not
    // have to give a new one for this.
    ChangeStamp current() const { return m_stamp.load(std::memory_order_relaxed); }

    // Called before each write whose area will not be noted. Cheap when nothing is to be done,
    // since the threads of an effect call it for every row they write.
    void unnotedWrite();
    // Called before the writes of one noted drawing, between `current()` and `note()`.
    void notedWrite();
    // The writes since `before` (the writer's `current()` before them) lie inside `area`.
    void note(ChangeStamp before, const Rect& area);

    // The area holding every pixel changed since `since`: empty when nothing changed, none when
    // that is not known (an unnoted write, a stamp from another picture or too old).
    std::optional<Rect> changedSince(ChangeStamp since) const;

    // This block was made a copy of `source`'s pixels: it takes the same stamp, and both give
    // a new one on their next write.
    void copyOf(const ChangeLog& source);

private:
    static constexpr std::uint8_t taken = 1;   // someone holds the current stamp
    static constexpr std::uint8_t chained = 2; // the newest entry ends at the current stamp

    struct Entry {
        ChangeStamp from = 0;
        ChangeStamp to = 0;
        Rect area;
    };
    // A watcher that falls further behind than this many entries remakes what it shows whole.
    static constexpr int kept = 16;

    void renew();

    std::atomic<ChangeStamp> m_stamp;
    mutable std::atomic<std::uint8_t> m_flags{0};
    mutable std::mutex m_mutex; // guards the entries
    std::array<Entry, kept> m_entries{};
    int m_count = 0;
    int m_newest = -1;
};

// The smallest rectangle holding both; an empty one adds nothing.
Rect unite(const Rect& a, const Rect& b);

} // namespace cpx
