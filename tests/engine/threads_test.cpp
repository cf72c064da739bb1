/*
 * Checks that work split across the thread pool gives exactly the bytes that one thread gives. It
 * covers the band splitter (coverage, exceptions, nesting and the fallback when no thread can
 * start), the generator's skip, reuse and copy-on-write of pixel memory, row rewriting, BMP rows
 * read and written, and every catalogue effect. Threads fixes the pool size for a scope.
 * runInEditor builds a scripted editor whose dialogs, clock and seed are fixed, then copies what
 * the run left into an Outcome. expectSameOutcome takes the one-thread Outcome as the reference
 * and compares the runs with 3 and 8 threads against it.
 */
#include "editor_fixture.h"
#include "test_host.h"
#include "test_pictures.h"

#include "catalogue/catalogue.h"
#include "catalogue/texture_dialog.h"
#include "codecs/bmp.h"
#include "codecs/picture_file.h"
#include "editor/editor.h"
#include "image/pixel_memory.h"
#include "image/rows.h"
#include "numeric/random.h"
#include "parallel/parallel.h"

#include "../support/bmp_builder.h"

#include "run_effect.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace cpx;
using cpx::test::runEffect;
using cpx::test::noise;
using cpx::test::ScriptedHost;

namespace {

// Sets the thread count for one scope and goes back to the default after it.
class Threads {
public:
    // Passing 0 in the destructor returns the pool to its default size, which
    // TheCountFollowsTheSetting shows is at least one. Copying is deleted so that the default is
    // restored only once.
    explicit Threads(int count) { parallel::setThreadCount(count); }
    ~Threads() { parallel::setThreadCount(0); }
    Threads(const Threads&) = delete;
    Threads& operator=(const Threads&) = delete;
};

// A picture with smooth areas and grain, so that warps, filters and the cell effects all meet
// neighbours that differ by little and by much.
Bitmap textured(int width, int height)
{
    Bitmap picture(width, height);
    std::uint32_t state = 99;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* p = picture.row(y);
        for (int x = 0; x < width; ++x, p += 3) {
            // A linear congruential step. The top four bits minus 8 give grain from -8 to 7.
            state = state * 1664525u + 1013904223u;
            const int grain = static_cast<int>(state >> 28) - 8;
            // The cast wraps modulo 256, so near 0 or 255 a grain of a few steps becomes a jump of
            // nearly 256: at x = 0 with grain -8 the byte is 248.
            p[0] = static_cast<std::uint8_t>(x * 255 / width + grain);
            p[1] = static_cast<std::uint8_t>(y * 255 / height + grain);
            // x ^ y changes sharply between neighbours, which gives the high-frequency part of the
            // picture.
            p[2] = static_cast<std::uint8_t>((x ^ y) + grain);
        }
    }
    return picture;
}

// What an effect leaves behind.
struct Outcome {
    // The document's three bitmaps are copied after the run, so they outlive the editor.
    Bitmap work;
    Bitmap shown;
    Bitmap undo;
    // The generator's state after the run, so a thread count that draws more or fewer numbers
    // shows up even when the pixels agree.
    std::uint32_t seed = 0;
    // Empty unless the run threw an Error.
    std::string error;
};

// Runs `run` on an editor holding `picture`, with a Buffer, every dialog answered, and the
// generator started from the same seed.
Outcome runInEditor(const Bitmap& picture, int threads, const std::function<void(Editor&)>& run)
{
    // Held for the whole call, so the pool size is reset on return even if run throws something
    // other than Error.
    Threads scope(threads);
    ScriptedHost host;
    Editor editor(host);
    test::loadInto(editor, picture);
    Document& doc = editor.doc();
    // The Buffer has a different size from the picture: for 301 × 700 it is 353 × 105.
    editor.fillBuffer(noise(picture.height() / 2 + 3, picture.width() / 3 + 5, 11));
    // Captured by reference by the texture dialog answer below, which is safe because the answer
    // is used only within this call.
    const Bitmap texture = noise(picture.width() / 2 + 1, picture.height() + 7, 5);
    // One answer of each kind is queued. The size answer is 512 × 663 for a 301 × 700 picture.
    host.colors.push_back(makeRgb(40, 200, 90));
    host.sizes.push_back(Size{picture.width() + 211, picture.height() - 37});
    host.confirmations.push_back(true);
    host.gradientDesigns.push_back([](GradientRenderer&) { return true; });
    host.textureDialogs.push_back([&texture](TextureDialog& dialog) {
        dialog.loadTexture(texture);
        return true;
    });
    // The clock and seed are set just before the run, so every thread count starts the generator
    // from the same state.
    randomGenerator().setFixedClock(4321);
    randomGenerator().setSeed(777);
    Outcome outcome;
    try {
        run(editor);
    } catch (const Error& error) {
        outcome.error = error.what();
    }
    outcome.work = doc.work;
    outcome.shown = doc.shown;
    outcome.undo = doc.undo;
    outcome.seed = randomGenerator().seed();
    // Releases the fixed clock so later tests see the real one.
    randomGenerator().setFixedClock(std::nullopt);
    return outcome;
}

void expectSameOutcome(const Bitmap& picture, const std::string& name, const std::function<void(Editor&)>& run)
{
    SCOPED_TRACE(name);
    // One thread is the reference. With 3 threads, 700 rows do not divide evenly into bands.
    const Outcome one = runInEditor(picture, 1, run);
    for (int threads : {3, 8}) {
        SCOPED_TRACE(threads);
        const Outcome many = runInEditor(picture, threads, run);
        EXPECT_EQ(many.error, one.error);
        EXPECT_EQ(many.work, one.work);
        EXPECT_EQ(many.shown, one.shown);
        EXPECT_EQ(many.undo, one.undo);
        EXPECT_EQ(many.seed, one.seed);
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The pool

TEST(ThreadPool, BandsCoverEveryItemOnce)
{
    // The counts include 0, where no band may be called, and 4097, one past a power of two.
    // Thirteen threads is more than most of these counts split into.
    for (int threads : {1, 2, 3, 8, 13}) {
        Threads scope(threads);
        for (int count : {0, 1, 7, 64, 1000, 4097}) {
            for (int minBand : {1, 5, 64}) {
                // The counters are atomics because bands may run on different threads at once.
                // They start at zero through value-initialisation.
                std::vector<std::atomic<int>> visits(static_cast<std::size_t>(count));
                std::atomic<int> calls{0};
                parallel::forBands(count, minBand, [&](int begin, int end) {
                    ++calls;
                    // An ASSERT inside the lambda leaves only that band; the failure is still
                    // recorded for the test.
                    ASSERT_LE(0, begin);
                    ASSERT_LT(begin, end);
                    ASSERT_LE(end, count);
                    // Only the last band may be shorter than asked.
                    if (end < count) {
                        EXPECT_GE(end - begin, minBand);
                    }
                    for (int i = begin; i < end; ++i)
                        ++visits[static_cast<std::size_t>(i)];
                });
                for (int i = 0; i < count; ++i)
                    ASSERT_EQ(visits[static_cast<std::size_t>(i)], 1) << i << " of " << count << " with " << threads << " threads";
                // With one thread the whole range comes in a single call.
                if (threads == 1 && count > 0) {
                    EXPECT_EQ(calls, 1);
                }
            }
        }
    }
}

// With bands of at least 10, the band holding item 500 throws. The sum done + failed = 1000 shows
// that every other band finished before the exception reached the caller.
TEST(ThreadPool, TheFirstExceptionReachesTheCallerAfterAllBands)
{
    Threads scope(4);
    std::atomic<int> done{0};
    std::atomic<int> failed{0};
    auto run = [&] {
        parallel::forBands(1000, 10, [&](int begin, int end) {
            if (begin <= 500 && 500 < end) {
                failed = end - begin;
                throw Error("band failed");
            }
            done += end - begin;
        });
    };
    // failureOf returns the caught message, which must be the thrown one unchanged.
    EXPECT_EQ(test::failureOf(run), "band failed");
    // Every other band still ran to its end before the call returned.
    EXPECT_GE(failed.load(), 10);
    EXPECT_EQ(done.load() + failed.load(), 1000);
    // The pool is ready for the next call.
    std::atomic<int> total{0};
    parallel::forBands(100, 1, [&](int begin, int end) { total += end - begin; });
    EXPECT_EQ(total.load(), 100);
}

// A forBands call made inside a band gets a single call covering the whole range, so the plain int
// counter needs no atomic. The total is 8 outer items × 100 = 800.
TEST(ThreadPool, BandsStartedInsideABandRunOnItsThread)
{
    Threads scope(4);
    std::atomic<int> inner{0};
    parallel::forBands(8, 1, [&](int begin, int end) {
        for (int i = begin; i < end; ++i) {
            int calls = 0;
            parallel::forBands(100, 1, [&](int b, int e) {
                ++calls;
                inner += e - b;
            });
            EXPECT_EQ(calls, 1);
        }
    });
    EXPECT_EQ(inner.load(), 800);
}

TEST(ThreadPool, TheCountFollowsTheSetting)
{
    // The count is reset to the default afterwards so that later tests are not held to five
    // threads.
    parallel::setThreadCount(5);
    EXPECT_EQ(parallel::threadCount(), 5);
    parallel::setThreadCount(0);
    EXPECT_GE(parallel::threadCount(), 1);
}

namespace {

// Blurs with one thread, then as nobody (when root) allowed no other process, and exits 0 when
// asking for eight threads gave the same pixels.
[[noreturn]] void blurWithNoThreadToSpare()
{
    // Runs in the death-test child, so the identity change and the process limit never reach the
    // test runner.
    const Bitmap picture = textured(301, 700);
    const auto blur = [](Editor& editor) { runEffect(editor, "gaussian-blur", {3}); };
    // The reference is computed before any limit is set, while threads can still start.
    const Outcome one = runInEditor(picture, 1, blur);
    // The group is changed before the user, because after giving up root the process could no
    // longer change its group. Exit code 2 means the switch failed.
    if (::geteuid() == 0 && (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0))
        ::_exit(2);
    // Not even one more process (a thread is one) for this user.
    const rlimit single{1, 1};
    if (::setrlimit(RLIMIT_NPROC, &single) != 0)
        ::_exit(3);
    // Exit code 3 above means the limit was refused. Exit code 4 below means an error or pixels
    // different from the one-thread run.
    const Outcome many = runInEditor(picture, 8, blur);
    ::_exit(many.error.empty() && many.work == one.work ? 0 : 4);
}

} // namespace

TEST(ThreadPoolDeathTest, WhenNoThreadCanStartTheCallingThreadDoesTheWork)
{
    // As root no process limit holds, so the test runs as nobody, in a process of its own.
    if (::geteuid() == 0) {
        // A throwaway child tests whether root can switch to the unprivileged ids. If it cannot,
        // the test is skipped, since root ignores the process limit and the test would prove
        // nothing.
        const pid_t child = ::fork();
        if (child == 0)
            ::_exit(::setresgid(65534, 65534, 65534) == 0 && ::setresuid(65534, 65534, 65534) == 0 ? 0 : 1);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            GTEST_SKIP() << "root cannot become nobody here, and root is held by no process limit";
    }
    // The threadsafe style starts the death test in a fresh run of the binary rather than forking
    // a process that may already hold pool threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(blurWithNoThreadToSpare(), ::testing::ExitedWithCode(0), "");
}

// ---------------------------------------------------------------------------------------------
// The generator moved on

TEST(RandomSkip, MovesTheSeedAsTheDrawsWould)
{
    // Each below(100) call must move the state by exactly one step, because skip(n) has to match n
    // such draws, including zero and a count in the hundreds of thousands.
    for (std::uint64_t draws : {0ull, 1ull, 2ull, 3ull, 7ull, 64ull, 1000ull, 123457ull}) {
        RandomGenerator drawn, skipped;
        drawn.setSeed(0xDEADBEEFu);
        skipped.setSeed(0xDEADBEEFu);
        for (std::uint64_t i = 0; i < draws; ++i)
            drawn.below(100);
        skipped.skip(draws);
        EXPECT_EQ(skipped.seed(), drawn.seed()) << draws;
    }
    // The period is 2^32 draws.
    RandomGenerator whole;
    whole.setSeed(12345);
    // A skip of 2^32 steps must bring the seed back to where it started.
    whole.skip(std::uint64_t{1} << 32);
    EXPECT_EQ(whole.seed(), 12345u);
}

// ---------------------------------------------------------------------------------------------
// Picture memory

TEST(PixelMemory, ReusedBlocksAreClearedOrKeepTheirPaddingZero)
{
    // The cache is emptied first so that the blocks freed below are the only ones it holds.
    PixelMemory::releaseCache();
    // Large enough to be mapped and kept; filled with 0xFF and given back.
    constexpr int width = 1001; // 3003 bytes a row, one byte of padding
    constexpr int height = 1200;
    {
        // forOverwrite may hand out uncleared memory. This block is filled with 0xFF in every
        // byte, padding included, and goes back to the cache when the scope ends.
        Bitmap dirty = Bitmap::forOverwrite(width, height);
        std::memset(dirty.mutableBits(), 0xFF, dirty.byteCount());
    }
    // The plain constructor must give zeros even when it reuses the dirty block. Every 97th row is
    // checked across the whole stride.
    const Bitmap black(width, height);
    for (int y = 0; y < height; y += 97)
        for (int i = 0; i < black.stride(); ++i)
            ASSERT_EQ(black.row(y)[i], 0) << y << "," << i;
    {
        Bitmap dirty = Bitmap::forOverwrite(width, height);
        std::memset(dirty.mutableBits(), 0xFF, dirty.byteCount());
    }
    // Reusing a dirty block for overwrite may keep old pixel bytes, but the padding byte at 3 ×
    // width must still be zero.
    const Bitmap fresh = Bitmap::forOverwrite(width, height);
    for (int y = 0; y < height; ++y)
        ASSERT_EQ(fresh.row(y)[3 * width], 0) << y;
    PixelMemory::releaseCache();
    EXPECT_EQ(PixelMemory::cachedBytes(), 0u);
}

TEST(PixelMemory, OverwriteLeavesOtherHoldersAlone)
{
    const Bitmap original = noise(9, 5);
    Bitmap copy = original;
    // Detaching gives the copy its own pixels of the same size and leaves the original's bytes
    // unchanged.
    copy.detachForOverwrite();
    EXPECT_FALSE(copy.sharesPixelsWith(original));
    EXPECT_EQ(original, noise(9, 5));
    EXPECT_EQ(copy.width(), 9);
    EXPECT_EQ(copy.height(), 5);

    // Own pixels of the right size are kept; shared ones are not written through.
    Bitmap own = noise(9, 5);
    const std::uint8_t* bits = own.bits();
    // Pixels of the same size that no one else holds are reused in place, so the pointer stays the
    // same.
    own.resetForOverwrite(9, 5);
    EXPECT_EQ(own.bits(), bits);
    Bitmap shared = original;
    shared.resetForOverwrite(9, 5);
    EXPECT_FALSE(shared.sharesPixelsWith(original));
    shared.resetForOverwrite(4, 3);
    EXPECT_EQ(shared.width(), 4);
    // Four pixels take 12 bytes, already a multiple of 4, so there is no padding.
    EXPECT_EQ(shared.stride(), 12);
}

TEST(RowRewrite, ReadsSharedPixelsAndWritesFreshOnes)
{
    const Bitmap original = noise(7, 40);
    // picture shares its pixels with original, so the rewrite must read from the shared rows and
    // write into fresh ones.
    Bitmap picture = original;
    Threads scope(4);
    // The callback gets an input row and an output row. Seven pixels take 21 bytes, and the stride
    // is 24.
    transformRows(picture, [](const std::uint8_t* in, std::uint8_t* out, int) {
        for (int i = 0; i < 21; ++i)
            out[i] = static_cast<std::uint8_t>(in[i] ^ 0x5A);
    });
    EXPECT_EQ(original, noise(7, 40));
    for (int y = 0; y < 40; ++y) {
        for (int i = 0; i < 21; ++i)
            ASSERT_EQ(picture.row(y)[i], original.row(y)[i] ^ 0x5A);
        // The callback never writes the padding, yet it must come out zero.
        EXPECT_EQ(picture.row(y)[21], 0); // padding
    }
}

// ---------------------------------------------------------------------------------------------
// BMP files read straight into the rows and written from them

namespace {

struct TempFolder {
    // The process id in the folder name keeps test processes running at the same time from sharing
    // a folder.
    std::filesystem::path path = std::filesystem::temp_directory_path() / ("cpx_threads_" + std::to_string(::getpid()));
    TempFolder() { std::filesystem::create_directories(path); }
    ~TempFolder() { std::filesystem::remove_all(path); }
    std::string file(const std::string& name) const { return (path / name).string(); }
};

void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    writeFileAtomically(path, bytes);
}

} // namespace

TEST(BmpFileRows, TwentyFourBitFilesReadAsTheDecoderReadsThem)
{
    TempFolder folder;
    // Widths with 1, 2, 3 and no padding bytes; heights that give the threads several bands.
    for (int width : {5, 6, 7, 8, 1001}) {
        for (bool topDown : {false, true}) {
            const int height = width == 1001 ? 900 : 613;
            cpx::testing::BmpLayout layout;
            layout.width = width;
            // A negative height marks a top-down BMP.
            layout.height = topDown ? -height : height;
            layout.bitCount = 24;
            // Rows are rounded up to 4 bytes: width 5 gives (15 + 3) / 4 × 4 = 16.
            const std::size_t rowBytes = (3 * static_cast<std::size_t>(width) + 3) / 4 * 4;
            layout.pixels.resize(rowBytes * static_cast<std::size_t>(height));
            std::uint32_t state = 5;
            // Padding bytes hold garbage too: the picture's padding must stay zero.
            for (std::uint8_t& byte : layout.pixels) {
                state = state * 1664525u + 1013904223u;
                byte = static_cast<std::uint8_t>(state >> 24);
            }
            const std::vector<std::uint8_t> file = cpx::testing::assembleBmp(layout);
            const std::string path = folder.file("rows.bmp");
            writeBytes(path, file);
            // The file read from disk with 1 and with 4 threads must equal what the in-memory
            // decoder gives.
            for (int threads : {1, 4}) {
                Threads scope(threads);
                const Bitmap read = readPictureFile(path);
                EXPECT_EQ(read, decodeBmp(file)) << width << (topDown ? " top-down" : " bottom-up");
                for (int y = 0; y < height; ++y)
                    for (int i = 3 * width; i < read.stride(); ++i)
                        ASSERT_EQ(read.row(y)[i], 0);
            }
            // Without the last row's padding the file is still whole; one byte less is not.
            std::vector<std::uint8_t> shorter(file.begin(), file.end() - static_cast<std::ptrdiff_t>(rowBytes - 3 * static_cast<std::size_t>(width)));
            writeBytes(path, shorter);
            EXPECT_EQ(readPictureFile(path), decodeBmp(file));
            shorter.pop_back();
            writeBytes(path, shorter);
            // Any byte missing from the pixels makes the whole read fail with this message.
            EXPECT_EQ(test::failureOf([&] { readPictureFile(path); }), "Bitmap image is not valid");
        }
    }
}

TEST(BmpFileRows, WrittenFilesAreTheEncodedBytes)
{
    TempFolder folder;
    for (int width : {1, 3, 4, 1031}) {
        const Bitmap picture = noise(width, 700, static_cast<std::uint32_t>(width));
        const std::string path = folder.file("out.bmp");
        // Both durability modes must write exactly the encoder's bytes, and the file must read
        // back as the same picture.
        writePictureFile(path, picture, PictureFormat::Bmp, Durability::KeepOld);
        EXPECT_EQ(readWholeFile(path), encodeBmp(picture)) << width;
        writePictureFile(path, picture, PictureFormat::Bmp, Durability::Flushed);
        EXPECT_EQ(readWholeFile(path), encodeBmp(picture)) << width;
        EXPECT_EQ(readPictureFile(path), picture);
    }
}

// ---------------------------------------------------------------------------------------------
// Every effect: the same pictures with one thread and with several

TEST(ThreadedEffects, EveryEffectOfTheCatalogueGivesTheOneThreadResult)
{
    // 301 columns make rows with padding; 700 rows make several bands of rows.
    const Bitmap picture = textured(301, 700);
    for (const EffectInfo& info : effectCatalogue()) {
        // Skipped by comparing addresses with that one catalogue entry.
        if (&info == &scrollArrowsEffect()) // runs nothing from the menu
            continue;
        expectSameOutcome(picture, info.cliName, [&info](Editor& editor) { editor.runFromMenu(info.id); });
    }
}

TEST(ThreadedEffects, ParametersThatTakeOtherPaths)
{
    const Bitmap picture = textured(301, 700);
    using Run = std::function<void(Editor&)>;
    // These parameters reach cases that the menu's defaults do not, such as negative values, very
    // large values and fractions.
    const std::vector<std::pair<std::string, Run>> runs = {
        {"gaussian blur 1", [](Editor& e) { runEffect(e, "gaussian-blur", {1}); }},
        {"gaussian blur 5", [](Editor& e) { runEffect(e, "gaussian-blur", {5}); }},
        {"classic emboss -77", [](Editor& e) { runEffect(e, "classic-emboss", {-77}); }},
        {"twist -33", [](Editor& e) { runEffect(e, "twist", {-33}); }},
        {"twist 5000", [](Editor& e) { runEffect(e, "twist", {5000}); }},
        {"fisheye 2.5", [](Editor& e) { runEffect(e, "fisheye", {2.5f}); }},
        {"fisheye -0.4", [](Editor& e) { runEffect(e, "fisheye", {-0.4f}); }},
        {"astroid 1", [](Editor& e) { runEffect(e, "astroid", {1}); }},
        {"astroid 7", [](Editor& e) { runEffect(e, "astroid", {7}); }},
        {"mosaic 7", [](Editor& e) { runEffect(e, "mosaic", {7}); }},
        {"circle mosaic 5", [](Editor& e) { runEffect(e, "circle-mosaic", {5}); }},
        {"concentric rects 3", [](Editor& e) { runEffect(e, "concentric-rects", {3}); }},
        {"colour noise 7", [](Editor& e) { runEffect(e, "color-noise", {7}); }},
        {"spray 40", [](Editor& e) { runEffect(e, "spray", {40}); }},
        {"rotate angle 17", [](Editor& e) { runEffect(e, "rotate-angle", {17}); }},
        {"rotate angle 180", [](Editor& e) { runEffect(e, "rotate-angle", {180}); }},
        {"scroll up", [](Editor& e) {
             // The scroll amount is taken from the panel's text, so it is set before scrolling.
             e.panel().amtMain.text = "77";
             e.scroll(ScrollDirection::Up);
         }},
        {"scroll right", [](Editor& e) {
             e.panel().amtMain.text = "1000";
             e.scroll(ScrollDirection::Right);
         }},
        {"edge merge 4", [](Editor& e) { runEffect(e, "edge-merge", {4}); }},
        {"edge merge 16", [](Editor& e) { runEffect(e, "edge-merge", {16}); }},
        {"4 way flip", [](Editor& e) { runEffect(e, "4-way-flip"); }},
        {"make tileable", [](Editor& e) { runEffect(e, "make-tileable", {16, 24}); }},
        {"swizzle", [](Editor& e) { runEffect(e, "chromaswizzle", {64}); }},
        {"merge buffer 30", [](Editor& e) { runEffect(e, "merge-buffer", {30}); }},
        {"marble", [](Editor& e) { runEffect(e, "marble", {300, 3.5f, 40}); }},
        {"plasma", [](Editor& e) { runEffect(e, "plasma-cloud", {100}); }},
    };
    for (const auto& [name, run] : runs)
        expectSameOutcome(picture, name, run);
    // Rotate Seamless needs a square.
    expectSameOutcome(textured(520, 520), "rotate seamless", [](Editor& e) { runEffect(e, "rotate-seamless"); });
    // A picture wider than 1024 columns is cut into thinner bands.
    const Bitmap wide = textured(1100, 140);
    // Each menu id is run on the wide picture and reported by its number.
    for (int id : {108, 113, 203, 204, 210, 211, 301, 402, 403, 404, 405})
        expectSameOutcome(wide, std::to_string(id) + " wide", [id](Editor& e) { e.runFromMenu(id); });
}
