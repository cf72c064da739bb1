#pragma once

#include <span>
#include <string>
#include <string_view>

namespace cpx {

class Editor;

// The five groups of the Effects menu and the effect tree, in order; an effect's ID is
// (group + 1) * 100 + its position in the group.
enum class EffectGroup { Filters, Distortions, Color, SizeAspect, Draw };

// Which fields the parameter panel shows for an effect.
enum class PanelLayout {
    None,       // "No User Settings"
    Single,     // eAmtMain with its caption
    SineWave,   // peaks or wavelength, height, "Use Peaks", "Wrap"
    SineBoth,   // four fields
    FishEye,    // one real field
    Marble,     // graininess, scale, turbulence
    Scroll,     // amount and the two arrows
    Buttonize,  // one field and the colour note
};

// What Execute reads from the panel and stores before it calls the routine.
enum class ExecuteRule {
    None,
    MainInteger,       // EffectVal[id] <- integer of eAmtMain
    BlurRadius,        // above 5 the field becomes "1"
    SineUpDown,
    SineLeftRight,
    SineBoth,
    FishEye,
    AstroidThickness,  // even +1, above 7 is 7
    Marble,
    ScrollAmount,      // stores only, runs nothing
};

struct EffectInfo {
    int id;
    const char* treeLabel;
    const char* menuItem;     // the menu item's object name
    const char* menuCaption;
    const char* shortcut;     // key sequence text, empty for none
    const char* menuName;     // EffectName when chosen from the menu
    const char* helpText;     // empty for the parameterless ones, which show "No User Settings"
    const char* mainCaption;
    PanelLayout layout;
    ExecuteRule rule;
    int defaultValue;         // EffectDef[id]
    const char* cliName;
    const char* cliArgs;      // argument names for the command line, comma separated
    // The menu command's call with the remembered parameters; null for Scroll, which runs
    // nothing when chosen.
    void (*call)(Editor&);
};

struct EffectGroupInfo {
    EffectGroup group;
    const char* label;       // tree label and submenu caption
    const char* menuItem;    // the submenu's object name
};

std::span<const EffectInfo> effectCatalogue();
std::span<const EffectGroupInfo> effectGroups();

// The entry for an ID, or null when no effect has it.
const EffectInfo* findEffect(int id);
// By command-line name or by decimal ID.
const EffectInfo* findEffectByName(std::string_view name);

int firstEffectId(EffectGroup group);
int effectCount(EffectGroup group);

inline constexpr int firstEffectIndex = 100;
inline constexpr int lastEffectIndex = 506;

} // namespace cpx
