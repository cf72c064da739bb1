#include "catalogue/catalogue.h"
#include "editor/editor.h"
#include "numeric/random.h"
#include "run_effect.h"
#include "test_host.h"
#include "test_pictures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

using namespace cpx;

namespace {

// The shared generator in a known state with a fixed clock, put back as the tests found it.
struct GeneratorState {
    std::uint32_t state;
    std::optional<std::uint32_t> clock;
};

class SharedGenerator {
public:
    SharedGenerator() : m_saved{randomGenerator().seed(), randomGenerator().fixedClock()} {}
    ~SharedGenerator() { set(m_saved); }
    static void set(GeneratorState to)
    {
        randomGenerator().setSeed(to.state);
        randomGenerator().setFixedClock(to.clock);
    }
    static GeneratorState now() { return {randomGenerator().seed(), randomGenerator().fixedClock()}; }

private:
    GeneratorState m_saved;
};

// An editor on a noise picture with a pen colour from it, a filled Buffer and a designed
// gradient, so that every effect and command changes the picture.
struct SeedEditor {
    test::AnsweringHost host;
    Editor editor{host};
    explicit SeedEditor(const Bitmap& picture)
    {
        editor.loadPicture(picture);
        editor.setPenColor(picture.pixel(10, 10));
        editor.fillBuffer(test::noise(31, 45, 4));
        editor.designGradient();
    }
};

const Bitmap& testPicture()
{
    static const Bitmap picture = test::noise(72, 56, 9);
    return picture;
}

Values startValuesOf(const EffectInfo& effect)
{
    return test::runnableStartValues(effect, true, {testPicture().width(), testPicture().height()});
}

// The effect's own run on the context, without the editor choosing a seed.
Bitmap rawRun(const EffectInfo& effect, GeneratorState from)
{
    SeedEditor seeded(testPicture());
    SharedGenerator::set(from);
    EffectContext context = seeded.editor.effectContext();
    effect.run(context, startValuesOf(effect));
    return seeded.editor.doc().onScreen();
}

struct SeededResult {
    Bitmap picture;
    EffectOutcome outcome;
    GeneratorState after;
};

SeededResult editorRun(const EffectInfo& effect, GeneratorState from, std::optional<std::uint32_t> seed = std::nullopt)
{
    SeedEditor seeded(testPicture());
    SharedGenerator::set(from);
    EffectOutcome outcome = seeded.editor.run(effect, startValuesOf(effect), seed);
    return {seeded.editor.doc().onScreen(), outcome, SharedGenerator::now()};
}

const char* randomnessName(Randomness randomness)
{
    switch (randomness) {
    case Randomness::State:
        return "draws from the generator";
    case Randomness::Clock:
        return "reseeds from the clock";
    case Randomness::None:
        break;
    }
    return "not random";
}

} // namespace

// Which effects are random is read from what they do: an effect whose picture follows the
// generator's state must be marked as drawing from it, one whose picture follows the clock as
// reseeding from it, and every other one as not random.
TEST(Seeds, EveryEffectIsMarkedAsItsPictureFollowsTheGeneratorOrTheClock)
{
    SharedGenerator restore;
    const GeneratorState base{0x1234567u, 4321u};
    const GeneratorState otherState{0x89ABCDEu, 4321u};
    const GeneratorState otherClock{0x1234567u, 987654u};
    for (const EffectInfo* effect : test::everyEffectAndCommand()) {
        SCOPED_TRACE(effect->cliName);
        const Bitmap atBase = rawRun(*effect, base);
        const bool followsState = rawRun(*effect, otherState) != atBase;
        const bool followsClock = rawRun(*effect, otherClock) != atBase;
        const Randomness found = followsClock ? Randomness::Clock : followsState ? Randomness::State : Randomness::None;
        EXPECT_EQ(randomnessName(effect->randomness), std::string(randomnessName(found)));
        EXPECT_FALSE(followsClock && followsState) << "follows both the clock and the generator's state";
    }
}

// Without a seed the editor runs every effect as it always ran: the same picture and the
// generator left as the effect's own run leaves it; the outcome names a seed for exactly the
// random effects.
TEST(Seeds, WithoutASeedEveryEffectRunsAsItsOwnRun)
{
    SharedGenerator restore;
    const GeneratorState from{0x5EED5EEDu, 777u};
    for (const EffectInfo* effect : test::everyEffectAndCommand()) {
        SCOPED_TRACE(effect->cliName);
        const Bitmap raw = rawRun(*effect, from);
        const GeneratorState rawAfter = SharedGenerator::now();
        const SeededResult run = editorRun(*effect, from);
        EXPECT_TRUE(run.picture == raw);
        EXPECT_EQ(run.after.state, rawAfter.state);
        EXPECT_EQ(run.after.clock, rawAfter.clock);
        EXPECT_EQ(run.outcome.seed.has_value(), effect->random());
        if (effect->randomness == Randomness::State) {
            EXPECT_EQ(run.outcome.seed, from.state);
        }
        if (effect->randomness == Randomness::Clock) {
            EXPECT_EQ(run.outcome.seed, from.clock);
        }
    }
}

// A seed repeats a random effect's picture whatever the generator and the clock say, another
// seed gives another picture, and the seed a run reports repeats that run.
TEST(Seeds, TheSameSeedRepeatsEveryRandomEffect)
{
    SharedGenerator restore;
    for (const EffectInfo* effect : test::everyEffectAndCommand()) {
        if (!effect->random())
            continue;
        SCOPED_TRACE(effect->cliName);
        const SeededResult first = editorRun(*effect, {11u, 22u}, 424242u);
        const SeededResult again = editorRun(*effect, {0xFFFFFFFFu, std::nullopt}, 424242u);
        EXPECT_EQ(first.outcome.seed, 424242u);
        EXPECT_TRUE(again.picture == first.picture);
        EXPECT_TRUE(editorRun(*effect, {11u, 22u}, 424243u).picture != first.picture);
        // The run from the clock (no fixed clock) or from the state it found.
        const SeededResult unseeded = editorRun(*effect, {0xC0FFEEu, std::nullopt});
        ASSERT_TRUE(unseeded.outcome.seed.has_value());
        const SeededResult repeated = editorRun(*effect, {3u, 4u}, unseeded.outcome.seed);
        EXPECT_TRUE(repeated.picture == unseeded.picture);
    }
}

// A seeded run leaves the fixed clock as it found it: none in the editor, the command line's
// --seed in a batch run.
TEST(Seeds, ASeededRunPutsTheFixedClockBack)
{
    SharedGenerator restore;
    const EffectInfo& plasma = *findEffectByName("plasma-cloud");
    EXPECT_EQ(editorRun(plasma, {1u, std::nullopt}, 99u).after.clock, std::nullopt);
    EXPECT_EQ(editorRun(plasma, {1u, 555u}, 99u).after.clock, 555u);
}
