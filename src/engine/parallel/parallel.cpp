/*
 * Splits a count of items into bands that a lazily built pool of worker threads and the calling
 * thread claim through an atomic counter. Pool::run posts a job by bumping a generation under the
 * mutex, then waits until every band is finished. A thread already inside a band, or a pool busy
 * with another caller's job, runs the whole range inline instead. setThreadCount drops a pool of
 * the wrong size, and the next use builds one of the new size.
 */
#include "parallel/parallel.h"

#include "parallel/cpu_count.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace cpx::parallel {

namespace {

// A complete whole number from 1 on wins, capped at 1024; anything else, such as "8x" or "0",
// falls back to the usable processors under the same cap.
int countFromEnvironment()
{
    if (const char* text = std::getenv("CHROMAPLEX_THREADS")) {
        int value = 0;
        const char* end = text + std::strlen(text);
        auto [stop, error] = std::from_chars(text, end, value);
        if (error == std::errc() && stop == end && value >= 1)
            return std::min(value, 1024);
    }
    return std::min(availableCpuCount(), 1024);
}

// One call's bands. Workers hold it by shared pointer, so one that wakes late finds the bands
// all taken and lets go of it, however long ago the call returned.
struct Job {
    BandBody body = nullptr;
    void* context = nullptr;
    int count = 0;
    int bandSize = 0;
    int bands = 0;
    // The next band to claim; it ends above bands, since each thread's last fetch overshoots.
    std::atomic<int> next{0};
    // Counts bands done, thrown or not; the thread that brings it to bands wakes the caller.
    std::atomic<int> finished{0};
    std::mutex errorMutex;
    std::exception_ptr error;
};

// Set while a thread runs bands, so a body that calls runBands does its work inline instead of
// waiting on the pool it already occupies.
thread_local bool insideBand = false;

void runTakenBands(Job& job, std::mutex& mutex, std::condition_variable& allDone)
{
    insideBand = true;
    int band;
    while ((band = job.next.fetch_add(1, std::memory_order_relaxed)) < job.bands) {
        const int begin = band * job.bandSize;
        const int end = std::min(job.count, begin + job.bandSize);
        try {
            job.body(job.context, begin, end);
        } catch (...) {
            std::lock_guard lock(job.errorMutex);
            if (!job.error)
                job.error = std::current_exception();
        }
        // The notify is made holding the pool mutex, so it cannot fall between the caller's check
        // of finished and its wait.
        if (job.finished.fetch_add(1, std::memory_order_acq_rel) + 1 == job.bands) {
            std::lock_guard lock(mutex);
            allDone.notify_all();
        }
    }
    insideBand = false;
}

class Pool {
public:
    // A system that lets the process start no more threads (a limit on processes, memory)
    // leaves the work to those it did start, down to the calling thread alone.
    explicit Pool(int threads)
    {
        for (int i = 1; i < threads; ++i) {
            try {
                m_workers.emplace_back([this] { work(); });
            } catch (const std::system_error&) {
                break;
            }
        }
    }

    ~Pool()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        for (std::thread& worker : m_workers)
            worker.join();
    }

    int threads() const { return static_cast<int>(m_workers.size()) + 1; }

    // Runs the job with the workers; false when another thread's job holds the pool.
    bool run(const std::shared_ptr<Job>& job)
    {
        std::unique_lock busy(m_callMutex, std::try_to_lock);
        if (!busy.owns_lock())
            return false;
        {
            std::lock_guard lock(m_mutex);
            m_job = job;
            // The generation, not the job pointer, tells workers there is new work; a worker that
            // has seen this generation waits again.
            ++m_generation;
        }
        m_wake.notify_all();
        // The caller claims bands too, so a pool that started no workers still finishes the job.
        runTakenBands(*job, m_mutex, m_allDone);
        std::unique_lock lock(m_mutex);
        // The acquire load pairs with the bands' acq_rel count, so whatever the bodies wrote is
        // visible to the caller once this returns.
        m_allDone.wait(lock, [&] { return job->finished.load(std::memory_order_acquire) == job->bands; });
        m_job.reset();
        return true;
    }

private:
    void work()
    {
        std::uint64_t seen = 0;
        while (true) {
            std::shared_ptr<Job> job;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [&] { return m_stopping || m_generation != seen; });
                if (m_stopping)
                    return;
                seen = m_generation;
                job = m_job;
            }
            // Null when the worker woke after run had already reset the job; it records the
            // generation and waits for the next one.
            if (job)
                runTakenBands(*job, m_mutex, m_allDone);
        }
    }

    std::vector<std::thread> m_workers;
    std::mutex m_callMutex;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_allDone;
    std::shared_ptr<Job> m_job;
    std::uint64_t m_generation = 0;
    bool m_stopping = false;
};

std::mutex& poolMutex()
{
    // Allocated and never freed, so it still exists while other statics are destroyed.
    static auto* mutex = new std::mutex;
    return *mutex;
}

int& chosenCount()
{
    static int count = 0;
    return count;
}

std::unique_ptr<Pool>& poolSlot()
{
    static std::unique_ptr<Pool> pool;
    return pool;
}

Pool& pool()
{
    std::lock_guard lock(poolMutex());
    std::unique_ptr<Pool>& slot = poolSlot();
    if (!slot)
        slot = std::make_unique<Pool>(threadCount());
    return *slot;
}

} // namespace

int threadCount()
{
    // Read on the first call only; a count chosen later takes precedence while it is above 0.
    static const int fromEnvironment = countFromEnvironment();
    const int chosen = chosenCount();
    return chosen > 0 ? chosen : fromEnvironment;
}

void setThreadCount(int count)
{
    std::lock_guard lock(poolMutex());
    chosenCount() = std::max(count, 0);
    std::unique_ptr<Pool>& slot = poolSlot();
    // Resetting the slot destroys the old pool, which joins its workers; the next pool() call
    // builds one of the new size.
    if (slot && slot->threads() != threadCount())
        slot.reset();
}

void runBands(int count, int minBand, BandBody body, void* context)
{
    if (count <= 0)
        return;
    minBand = std::max(minBand, 1);
    const int threads = threadCount();
    // Too few items for two bands of minBand, or a call from inside a band, runs on this thread.
    if (threads <= 1 || count < 2 * minBand || insideBand) {
        body(context, 0, count);
        return;
    }
    // Several bands per thread even out threads that run slower than others.
    const int wanted = std::min(count / minBand, 8 * threads);
    auto job = std::make_shared<Job>();
    job->body = body;
    job->context = context;
    job->count = count;
    // E.g. count 100, minBand 3, 4 threads: wanted is min(33, 32) = 32, bandSize is ceil(100 / 32)
    // = 4, and bands is ceil(100 / 4) = 25.
    job->bandSize = (count + wanted - 1) / wanted;
    job->bands = (count + job->bandSize - 1) / job->bandSize;
    if (!pool().run(job)) {
        body(context, 0, count);
        return;
    }
    if (job->error)
        std::rethrow_exception(job->error);
}

} // namespace cpx::parallel
