/*
 * Keeps a version stamp for a bitmap's pixels and a ring of recent changes, so a holder of an
 * older stamp can ask which area changed since. stamp() marks the current stamp as taken; a later
 * write renews it only when it was taken, and note() then records an entry from the old stamp to
 * the new one with the drawn area. changedSince() follows entries back from the current stamp,
 * uniting their areas. An unnoted write renews the stamp without an entry, which breaks the chain,
 * so older stamps get no answer.
 */
#include "image/change_log.h"

#include <algorithm>

namespace cpx {

namespace {

ChangeStamp newStamp()
{
    static std::atomic<ChangeStamp> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

} // namespace

Rect unite(const Rect& a, const Rect& b)
{
    if (a.isEmpty())
        return b.isEmpty() ? Rect{} : b;
    if (b.isEmpty())
        return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

ChangeLog::ChangeLog() : m_stamp(newStamp()) {}

ChangeStamp ChangeLog::stamp() const
{
    // Checking first avoids writing the shared flags when they are already set.
    if (!(m_flags.load(std::memory_order_relaxed) & taken))
        m_flags.fetch_or(taken, std::memory_order_relaxed);
    return m_stamp.load(std::memory_order_relaxed);
}

void ChangeLog::renew()
{
    m_stamp.store(newStamp(), std::memory_order_relaxed);
}

void ChangeLog::unnotedWrite()
{
    // Only the first of several threads renews; the flags' cache line is not written again.
    if (m_flags.load(std::memory_order_relaxed) != 0 && m_flags.exchange(0, std::memory_order_relaxed) != 0)
        renew();
}

void ChangeLog::notedWrite()
{
    if (m_flags.load(std::memory_order_relaxed) & taken) {
        // If no one took the stamp, it stays, and note() merges the area into the newest entry
        // instead.
        m_flags.store(0, std::memory_order_relaxed);
        renew();
    }
}

void ChangeLog::note(ChangeStamp before, const Rect& area)
{
    const std::lock_guard lock(m_mutex);
    const ChangeStamp now = current();
    if (now == before) {
        // Nobody took `before`, so these writes belong to the newest entry if it ends there;
        // if none does, no one can ask about them.
        if (m_count > 0 && m_entries[static_cast<std::size_t>(m_newest)].to == now) {
            Rect& newest = m_entries[static_cast<std::size_t>(m_newest)].area;
            newest = unite(newest, area);
        }
        return;
    }
    // A ring of `kept` entries; once full, the oldest is overwritten.
    m_newest = (m_newest + 1) % kept;
    m_entries[static_cast<std::size_t>(m_newest)] = {before, now, area.isEmpty() ? Rect{} : area};
    m_count = std::min(m_count + 1, kept);
    // An entry now ends at the current stamp, so unnotedWrite must renew to cut that chain.
    m_flags.fetch_or(chained, std::memory_order_relaxed);
}

std::optional<Rect> ChangeLog::changedSince(ChangeStamp since) const
{
    const std::lock_guard lock(m_mutex);
    ChangeStamp at = current();
    Rect area;
    int index = m_newest;
    // Entries 5→7 and 7→9 with current 9: since 5 gives their union; since 6 walks past 7 to 5,
    // runs out of entries, and gives nullopt.
    for (int left = m_count; at != since; --left) {
        if (left == 0)
            return std::nullopt;
        const Entry& entry = m_entries[static_cast<std::size_t>(index)];
        if (entry.to != at)
            return std::nullopt;
        area = unite(area, entry.area);
        at = entry.from;
        index = (index + kept - 1) % kept;
    }
    return area;
}

void ChangeLog::copyOf(const ChangeLog& source)
{
    // Marking both as taken makes the next write to either renew its stamp, parting the two.
    m_stamp.store(source.current(), std::memory_order_relaxed);
    m_flags.store(taken, std::memory_order_relaxed);
    source.m_flags.fetch_or(taken, std::memory_order_relaxed);
}

} // namespace cpx
