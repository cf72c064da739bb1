#pragma once

#include "catalogue/effect_fields.h"

#include <string>

namespace cpx {

struct PanelEdit {
    std::string text;
    bool visible = false;
};

struct PanelLabel {
    std::string text;
    bool visible = false;
};

struct PanelCheck {
    bool checked = true;
    bool visible = false;
};

// What the parameter panel shows. The desktop editor mirrors it in its widgets and writes
// typed text back into the edits, so Execute reads exactly what the user sees.
struct PanelModel {
    PanelEdit amtMain{"50"};
    PanelEdit amtSecond{"64"};
    PanelEdit peaks2{"3"};
    PanelEdit height2{"64"};
    PanelLabel lblMain{"lblMain"};
    PanelLabel lblSecond{"lblSecond"};
    PanelLabel lblPeaks2{"L/R Peaks"};
    PanelLabel lblHeight2{"L/R Height"};
    PanelLabel lblBtn{"Uses Brush color for HiLite and PenColor for Shadow"};
    PanelLabel lblHelp{"Choose an effect...", true};
    PanelCheck ckbxWrap;
    PanelCheck ckbxPeaks;
    // eSeed and its caption, shown for a random effect: the seed its last run used, or one
    // for the next Execute when `seedTyped` (typed, or fixed by a preview).
    PanelEdit seed;
    PanelLabel lblSeed{"Seed"};
    bool seedTyped = false;
    // "Preview": the selected effect with the typed values is shown on the picture.
    PanelCheck ckbxPreview{false, true};
    // While previewing, why the preview shows nothing new; the help line shows it.
    std::string previewMessage;
    bool udUDVisible = false;
    bool udLRVisible = false;
    bool btnDefaultVisible = false;
    // The effect name beside Execute (outside the panel, but rebuilt with it).
    std::string lblEfct;

    // The edit and the label of a field's place on the panel.
    PanelEdit& edit(FieldPlace place)
    {
        switch (place) {
        case FieldPlace::Second:
            return amtSecond;
        case FieldPlace::Third:
            return peaks2;
        case FieldPlace::Fourth:
            return height2;
        default:
            return amtMain;
        }
    }
    PanelLabel& label(FieldPlace place)
    {
        switch (place) {
        case FieldPlace::Second:
            return lblSecond;
        case FieldPlace::Third:
            return lblPeaks2;
        case FieldPlace::Fourth:
            return lblHeight2;
        default:
            return lblMain;
        }
    }
};

namespace panelTexts {
inline constexpr const char* chooseEffect = "Choose an effect...";
inline constexpr const char* noSettings = "No User Settings";
} // namespace panelTexts

} // namespace cpx
