#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>

namespace cpx::parallel {

// How many threads picture work may use: the CHROMAPLEX_THREADS environment variable when it
// holds a whole number from 1 on, otherwise the processors the process may use (its CPU
// affinity and its control groups' CPU quota). Read once.
int threadCount();

// Sets the count for the rest of the run (tests compare one thread with many); 0 goes back to
// the environment's or the hardware's count. Call it only while no work is running.
void setThreadCount(int count);

// A band of items [begin, end).
using BandBody = void (*)(void* context, int begin, int end);
void runBands(int count, int minBand, BandBody body, void* context);

// Calls body(begin, end) for consecutive bands that cover 0 ... count - 1 exactly once, on the
// threads of a pool started on first use (as many of threadCount() as the system lets it
// start, down to none besides the caller), and returns when every band is done. Work whose
// items are independent (each output row computed from inputs no band writes) gives the same
// result however it is split. Bands hold at least minBand items (fewer only at the end); a
// count below two bands runs on the calling thread. The first exception a band throws is
// rethrown here once all bands have ended. A body that starts bands itself runs those on its
// own thread.
template <typename Body>
void forBands(int count, int minBand, Body&& body)
{
    using Stored = std::remove_reference_t<Body>;
    runBands(
        count, minBand,
        [](void* context, int begin, int end) { (*static_cast<Stored*>(context))(begin, end); },
        const_cast<void*>(static_cast<const void*>(&body)));
}

} // namespace cpx::parallel
