/*
 * Runs every distortion effect with extreme integer values on pictures as small as one pixel. Each
 * effect must either finish or throw exactly the predicted message, and after a throw the picture,
 * its size and the undo snapshot must equal the source. distortions() builds the table: each entry
 * pairs a runner that sets any panel flags and calls runEffect with a function that predicts the
 * message from the value and the picture's size. The single test crosses that table with seven
 * values and four sizes.
 */
#include "distortion_fixtures.h"
#include "test_host.h"

#include "editor/editor.h"
#include "error.h"
#include "numeric/random.h"

#include "run_effect.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace cpx;
using cpx::test::runEffect;
using cpx::test::loadPicture;
using cpx::test::numberedPicture;
using cpx::test::ScriptedHost;

namespace {

struct Distortion {
    std::string name;
    // Sets the panel options the entry needs, then runs the effect with the given value.
    std::function<void(Editor&, int)> run;
    // The message the effect must stop with for a value on a picture, or "" when it runs.
    std::function<std::string(int value, int width, int height)> failure;
};

// Kept as std::string so failure functions can return them through the same type as the empty
// success result.
const std::string divisionByZero = messages::divisionByZero;
const std::string invalidOperation = messages::invalidOperation;

// The failure function for effects that must run for every value on every size.
std::string none(int, int, int) { return ""; }

// A zero peaks value divides by zero, except on a one-pixel line where it is 0 / 0; any other
// peaks value on a one-pixel line divides 0 by a zero divisor at the first pixel.
std::string peaksFailure(int peaks, int length)
{
    // Example: peaks 0 on a 1-wide line gives invalidOperation and on a 7-wide line
    // divisionByZero; peaks 5 on a 1-wide line gives invalidOperation and on a 16-wide line runs.
    if (peaks == 0)
        return length == 1 ? invalidOperation : divisionByZero;
    return length == 1 ? invalidOperation : "";
}

// The effect with one integer value.
auto withValue(const char* name)
{
    return [name](Editor& e, int v) { runEffect(e, name, {v}); };
}

std::vector<Distortion> distortions()
{
    std::vector<Distortion> list;
    // All four combinations of the two check boxes, each named so that the trace tells which one
    // failed.
    for (bool peaks : {true, false})
        for (bool wrap : {true, false}) {
            std::string flags = std::string(peaks ? " peaks" : " wavelength") + (wrap ? " wrap" : " repeat");
            auto setFlags = [=](Editor& e) {
                e.panel().ckbxPeaks.checked = peaks;
                e.panel().ckbxWrap.checked = wrap;
            };
            list.push_back({"sinewave-u-d" + flags,
                            [=](Editor& e, int v) {
                                setFlags(e);
                                // The same value fills both an integer and a float argument of the
                                // effect.
                                runEffect(e, "sinewave-u-d", {v, static_cast<float>(v)});
                            },
                            [=](int v, int w, int) { return peaks ? peaksFailure(v, w) : (v == 0 ? invalidOperation : ""); }});
            list.push_back({"sinewave-l-r" + flags,
                            [=](Editor& e, int v) {
                                setFlags(e);
                                runEffect(e, "sinewave-l-r", {v, static_cast<float>(v)});
                            },
                            [=](int v, int, int h) { return peaks ? peaksFailure(v, h) : (v == 0 ? invalidOperation : ""); }});
        }
    list.push_back({"sinewave-both",
                    [](Editor& e, int v) { runEffect(e, "sinewave-both", {static_cast<float>(v), v, static_cast<float>(v), v}); },
                    [](int v, int w, int h) {
                        // Zero fails as the up-down wave with peaks does on that width; any other
                        // value fails only when the picture is one pixel wide or high.
                        std::string vertical = peaksFailure(v, w);
                        if (v == 0)
                            return vertical;
                        return w == 1 || h == 1 ? invalidOperation : std::string();
                    }});
    list.push_back({"twist", withValue("twist"),
                    [](int v, int w, int h) { return v == 0 && (w > 1 || h > 1) ? divisionByZero : ""; }});
    list.push_back({"fisheye", [](Editor& e, int v) { runEffect(e, "fisheye", {static_cast<float>(v)}); },
                    [](int v, int, int) { return v == 0 ? divisionByZero : ""; }});
    list.push_back({"circular", [](Editor& e, int) { runEffect(e, "circular"); }, none});
    // Only negative values fail, so INT_MIN fails while 0 runs.
    list.push_back({"astroid", withValue("astroid"), [](int v, int, int) { return v < 0 ? divisionByZero : ""; }});
    list.push_back({"concentric-rects", withValue("concentric-rects"), none});
    list.push_back({"circle-mosaic", withValue("circle-mosaic"), none});
    list.push_back({"mosaic", withValue("mosaic"), none});
    list.push_back({"color-noise", withValue("color-noise"), none});
    list.push_back({"spray", withValue("spray"), none});
    return list;
}

} // namespace

// Every value an integer field can hold, on pictures down to a single pixel: an effect either
// runs or stops with its fault before any change, and never reads outside a picture (the
// sanitizer build checks that).
TEST(DistortionRobustness, AnyValueOnAnySize)
{
    const std::vector<int> values = {std::numeric_limits<int>::min(), -1, 0, 1, 2, 1000, std::numeric_limits<int>::max()};
    const std::vector<std::pair<int, int>> sizes = {{1, 1}, {1, 7}, {7, 1}, {16, 9}};
    // A fixed seed makes each run draw the same random numbers, so a failing case repeats.
    randomGenerator().setSeed(1);
    for (const Distortion& effect : distortions())
        for (auto [width, height] : sizes)
            for (int value : values) {
                SCOPED_TRACE(effect.name + " " + std::to_string(value) + " on " + std::to_string(width) + "x" + std::to_string(height));
                ScriptedHost host;
                // One "yes" is queued for any confirmation the host is asked for during the
                // effect.
                host.confirmations.assign(1, true);
                Editor editor(host);
                const Bitmap source = numberedPicture(width, height);
                // loadPicture leaves a 1x1 snapshot unlike the source. An undo equal to the source
                // after a failure therefore shows that the snapshot was retaken before the effect
                // stopped.
                loadPicture(editor, source);
                std::string message;
                try {
                    effect.run(editor, value);
                } catch (const Error& error) {
                    message = error.what();
                }
                EXPECT_EQ(message, effect.failure(value, width, height));
                EXPECT_EQ(editor.doc().work.width(), width);
                EXPECT_EQ(editor.doc().work.height(), height);
                // Zero shows the busy state was ended even when the effect threw.
                EXPECT_EQ(host.busyDepth, 0);
                if (!message.empty()) {
                    EXPECT_EQ(editor.doc().work, source);
                    EXPECT_EQ(editor.doc().undo, source);
                }
            }
}
