#pragma once

#include "catalogue/effect_context.h"
#include "catalogue/effect_fields.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cpx {

// The five groups of the Effects menu and the effect tree, in order; an effect's ID is
// (group + 1) * 100 + its position in the group.
enum class EffectGroup { Filters, Distortions, Color, SizeAspect, Draw };

// What an effect merges with the picture. Gradient > Merge with Image... and Buffer > Merge
// Buffer with Image... run it, but only once there is something to merge.
enum class MergeSource { None, Gradient, Buffer };

// Where an effect takes its random numbers from, which says which seed repeats a run.
enum class Randomness {
    None,
    State, // draws from the shared generator as it stands
    Clock, // reseeds the generator from the clock first
};

// One effect, whole: its names and places in the menu and the tree, its parameters and the
// code that runs it. The panel, Execute, the default button, the menu command, the command
// line and --list all read the row; nothing else names an effect.
struct EffectInfo {
    int id;                   // 0 for the menu commands that are steps but no catalogue effect
    const char* treeLabel;
    const char* menuItem;     // the menu item's object name
    const char* menuCaption;
    const char* shortcut;     // key sequence text, empty for none
    const char* menuName;     // EffectName when chosen from the menu
    const char* helpText;     // empty for the parameterless ones, which show "No User Settings"
    const char* cliName;
    // In the order Execute reads them; values are passed to run() in this order. The ARGs
    // take the panel's fields from the top, then the others.
    std::vector<EffectField> fields;
    void (*run)(EffectContext&, const Values&);
    bool colorNote = false;   // the panel shows lblBtn
    MergeSource merges = MergeSource::None;
    Randomness randomness = Randomness::None;

    bool random() const { return randomness != Randomness::None; }
    // Whether the panel shows any field ("No User Settings" otherwise).
    bool hasPanelFields() const;
    // The fields in ARG order: main, second, third, fourth, then the others as listed.
    std::vector<std::size_t> argumentOrder() const;
};

struct EffectGroupInfo {
    EffectGroup group;
    const char* label;       // tree label and submenu caption
    const char* menuItem;    // the submenu's object name
};

std::span<const EffectInfo> effectCatalogue();
std::span<const EffectGroupInfo> effectGroups();
// Image > Seamless's Edge Merge, 4 Way Flip, Offset Half and Make Tileable, which run as
// command-line steps too.
std::span<const EffectInfo> seamlessCommands();

// A run of a random effect with a seed N: for its length the generator's state is N and a
// reseed from the clock reads N; the fixed clock it had comes back afterwards. Without a seed
// the run takes the one that gives the unseeded behaviour: the generator's state for effects
// that draw from it, the clock reading for those that reseed. The outcome records the seed.
// Effects that are not random run as they are.
class SeededRun {
public:
    SeededRun(const EffectInfo& effect, EffectContext& context, std::optional<std::uint32_t> seed);
    ~SeededRun();
    SeededRun(const SeededRun&) = delete;
    SeededRun& operator=(const SeededRun&) = delete;

private:
    RandomGenerator* m_random = nullptr;
    std::optional<std::uint32_t> m_fixedClock;
};

// The seed a run of `effect` without a given seed would take now; nothing for an effect that
// is not random.
std::optional<std::uint32_t> seedTakenNow(const EffectInfo& effect, const RandomGenerator& random);

// The entry for an ID, or null when no effect has it.
const EffectInfo* findEffect(int id);
// By command-line name (of an effect or a Seamless command) or by decimal ID.
const EffectInfo* findEffectByName(std::string_view name);
// The effect whose values the scroll arrows run.
const EffectInfo& scrollArrowsEffect();
// The effect that merges the gradient or the Buffer.
const EffectInfo& mergeEffect(MergeSource source);
// The Edge Merge command and its fraction's ARG text.
const EffectInfo& edgeMergeCommand();
const EffectInfo& fourWayFlipCommand();
const EffectInfo& offsetHalfCommand();
const EffectInfo& makeTileableCommand();

int firstEffectId(EffectGroup group);
int effectCount(EffectGroup group);

// A step's ARG texts, in ARG order, as values in field order; a missing ARG takes its start
// value. Raises the panel's conversion error for a text that does not convert.
Values valuesFromArguments(const EffectInfo& effect, std::span<const std::string> arguments, bool usePeaks, Size picture);
// The ARG texts that give `values` back.
std::vector<std::string> argumentsFromValues(const EffectInfo& effect, const Values& values);
// Why a step's ARGs cannot be run (too many, a required one missing, a colour or choice that
// does not convert); empty when they can.
std::string argumentsProblem(const EffectInfo& effect, std::span<const std::string> arguments);
// "Lightness=250", "Peaks-or-Wavelength=3|32,Height=50", ...: the ARGs as --list shows them.
std::string argumentListing(const EffectInfo& effect);
// "Looseness: 1 - 500": the ranges the panel's help line gives for the ARGs, in ARG order;
// empty when there are none.
std::string rangeListing(const EffectInfo& effect);

} // namespace cpx
