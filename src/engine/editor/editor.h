#pragma once

#include "catalogue/compose_state.h"
#include "catalogue/document.h"
#include "catalogue/effect_context.h"
#include "catalogue/effect_settings.h"
#include "catalogue/gradient_state.h"
#include "catalogue/host.h"
#include "editor/panel_model.h"
#include "editor/tools.h"
#include "effects/scroll.h"
#include "image/color.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace cpx {

struct EffectInfo;
struct PreviewPlan;
class History;

// Menu entries whose enabled state is part of the editor's state.
struct MenuStates {
    bool pasteGradientToImage = false;   // Gradient > Paste to Image
    bool mergeGradientWithImage = false; // Gradient > Merge with Image...
    bool pasteBufferToImage = false;     // Buffer > Paste Buffer to Image
    bool mergeBufferWithImage = false;   // Buffer > Merge Buffer with Image...
    bool copyBufferToClipboard = false;  // Buffer > Copy Buffer to Clipboard
};

// The two thumbnails of the side panel.
struct Thumbnails {
    Bitmap gradient;              // imGrad's picture
    bool gradientVisible = false; // imGrad is hidden until a gradient is designed
    Bitmap buffer;                // imBuffer's picture
};

// Everything the main window knows besides its widgets: the document, the selected effect and
// remembered parameters, the panel, the swatches and the menu states. The commands here are
// the window's handlers without the widgets; the front ends call them and show the state.
class Editor {
public:
    explicit Editor(Host& host);
    ~Editor();

    Host& host() { return m_host; }
    Document& doc() { return m_doc; }
    const Document& doc() const { return m_doc; }
    EffectSettings& settings() { return m_settings; }
    const EffectSettings& settings() const { return m_settings; }
    PanelModel& panel() { return m_panel; }
    const PanelModel& panel() const { return m_panel; }
    MenuStates& menus() { return m_menus; }
    const MenuStates& menus() const { return m_menus; }
    Thumbnails& thumbnails() { return m_thumbnails; }
    const Thumbnails& thumbnails() const { return m_thumbnails; }
    GradientState& gradient() { return m_gradient; }
    const GradientState& gradient() const { return m_gradient; }
    ToolState& tools() { return m_tools; }
    const ToolState& tools() const { return m_tools; }
    PasteState& paste() { return m_paste; }
    const PasteState& paste() const { return m_paste; }
    TextureState& textureState() { return m_textureState; }
    const TextureState& textureState() const { return m_textureState; }

    // The window keeps a history of the picture-changing actions from now on; the command
    // line keeps none.
    void keepHistory();
    History* history() { return m_history.get(); }
    const History* history() const { return m_history.get(); }

    // The selected effect.
    int curEffect() const { return m_curEffect; }
    const std::string& effectName() const { return m_effectName; }

    // The swatches and the colour dialog's current colour.
    Rgb penColor() const { return m_penColor; }
    Rgb brushColor() const { return m_brushColor; }
    void setPenColor(Rgb color) { m_penColor = color; }
    void setBrushColor(Rgb color) { m_brushColor = color; }
    Rgb colorDialogColor() const { return m_colorDialogColor; }
    void setColorDialogColor(Rgb color) { m_colorDialogColor = color; }

    const std::array<std::uint16_t, 256>& lightenTable() const { return m_tables.lighten; }
    const std::array<float, 256>& textureSineTable() const { return m_tables.textureSine; }

    // What an effect may touch: this editor's document, host, generator, colours and state.
    EffectContext effectContext();
    // Runs an effect with these values, as the menu command and Execute do once they have
    // them: the panel shows a value the effect limited, even if it then stopped with a fault.
    // Nothing is selected or stored. A random effect runs with `seed` (see SeededRun), and the
    // outcome says which seed it used.
    EffectOutcome run(const EffectInfo& effect, const Values& values, std::optional<std::uint32_t> seed = std::nullopt);
    // Loads a picture as File > Open does once it is read: the original, the working and the
    // shown picture, the picture area and the size labels. The undo snapshot is left alone.
    void loadPicture(const Bitmap& picture);

    // Effect selection and the panel.
    void runFromMenu(int id);          // the Effects menu command: run, then select
    void selectFromMenu(int id);       // select with the menu name, without running
    void selectFromTree(int id, const std::string& label);
    void showEffectPanel();
    void hidePanelFields();
    void execute();                    // btnExecuteClick
    // What Execute would do with the panel's texts, to be run on copies (editor/preview.h):
    // the values converted and corrected but not stored, and no box shown. A random effect's
    // seed is fixed here, so that Execute then uses it.
    PreviewPlan planPreview();
    void scroll(ScrollDirection direction); // a press of udUD or udLR
    void restoreDefaults();            // btnDefaultClick
    void setUsePeaks(bool checked);    // ckbxPeaksClick
    void designGradient();             // Gradient > Design...
    void pasteGradientToImage();       // Gradient > Paste to Image
    void mergeGradientWithImage();     // Gradient > Merge with Image...
    void mergeBufferWithImage();       // Buffer > Merge Buffer with Image...

    // Every way of filling the Buffer ends here: the Buffer and its thumbnail take a copy of
    // the picture and the Buffer's menu entries are enabled for the rest of the run.
    void fillBuffer(const Bitmap& picture);
    bool bufferFilled() const { return m_menus.pasteBufferToImage; }

    // The document commands.
    void undo();
    void reset();
    void newPicture();
    void open();
    // File > Open once a file is chosen; also a file given on the command line or dropped on
    // the picture.
    void openFile(const std::string& path);
    void saveAs();
    // The window's close query: true when the window may close.
    bool closeQuery();

private:
    void select(int id, const std::string& name);
    // What an effect reported, also when it then stopped with a fault.
    void showOutcome(const EffectInfo& effect, const EffectOutcome& outcome);
    // The thumbnail and the menu entries of a gradient the designer confirmed.
    void showDesignedGradient();
    // The values for a run from the panel's texts (converted, corrected and stored one by
    // one, as Execute does, or only converted and corrected) or from the remembered values (as the menu does), with the
    // dialogs' answers; nothing when a dialog is cancelled or a value can only come from
    // the scroll arrows, which give `arrow`.
    // Typed converts and corrects the panel's texts as Panel does, but stores nothing and
    // leaves the edits as they are.
    enum class ValueSource { Panel, Typed, Remembered };
    std::optional<Values> valuesFor(const EffectInfo& effect, ValueSource source, std::optional<ScrollDirection> arrow = std::nullopt);

    Host& m_host;
    Document m_doc;
    EffectSettings m_settings;
    PanelModel m_panel;
    MenuStates m_menus;
    Thumbnails m_thumbnails;
    GradientState m_gradient;
    PasteState m_paste;
    TextureState m_textureState;

    int m_curEffect = 0;
    std::string m_effectName;
    // The seed each random effect last ran with, by ID, which its Seed box shows.
    std::map<int, std::uint32_t> m_lastSeeds;
    // The Seed box's seed for the next Execute, if one was typed or fixed by a preview.
    std::optional<std::uint32_t> typedSeed() const;

    Rgb m_penColor = colors::blue;
    Rgb m_brushColor = colors::white;
    Rgb m_colorDialogColor = colors::black;

    EffectTables m_tables;

    ToolState m_tools{m_doc.shown};

    std::unique_ptr<History> m_history;
};

} // namespace cpx
