/*
 * Implements the editor's commands over its shared state. Selecting an effect sets m_curEffect and
 * m_effectName, then showEffectPanel rebuilds the panel from that effect's fields and the
 * remembered settings. Running an effect gathers its values in valuesFor, from the panel texts,
 * the remembered settings, the host's dialogs or the scroll arrows. It then runs the effect
 * through a fresh EffectContext built on the editor's own members, shows the outcome on the panel,
 * and records an action through recordAction. The document commands copy between the document's
 * original, working, undo and shown pictures, and most of them take the undo snapshot first.
 */
#include "editor/editor.h"

#include "catalogue/catalogue.h"
#include "catalogue/conversions.h"
#include "catalogue/routines.h"
#include "codecs/picture_file.h"
#include "error.h"
#include "numeric/random.h"
#include "recipe/history.h"

namespace cpx {

Editor::Editor(Host& host) : m_host(host)
{
    // A blank 256 by 256 picture is loaded and then snapshotted, because loadPicture leaves the
    // undo snapshot alone and undo needs a picture from the start.
    loadPicture(Bitmap(256, 256));
    m_doc.snapshot();
}

Editor::~Editor() = default;

void Editor::keepHistory()
{
    m_history = std::make_unique<History>(*this);
}

void Editor::loadPicture(const Bitmap& picture)
{
    // The original is converted first and the working copy is taken from it afterwards, so the
    // original, shown and working pictures all start out equal.
    copyTo24Bit(m_doc.orig, picture);
    m_doc.show(m_doc.orig);
    m_doc.fitPanelToShown();
    copyTo24Bit(m_doc.work, m_doc.orig);
    m_doc.labelSizeOf(m_doc.work);
}

// ---------------------------------------------------------------------------------------------
// Effect selection and the parameter panel

namespace {

void showEdit(PanelEdit& edit, std::string text)
{
    edit.text = std::move(text);
    edit.visible = true;
}

void showLabel(PanelLabel& label, std::string text)
{
    label.text = std::move(text);
    label.visible = true;
}

} // namespace

EffectContext Editor::effectContext()
{
    return {.doc = m_doc,
            .host = m_host,
            .random = randomGenerator(),
            .pen = m_penColor,
            .brush = m_brushColor,
            .usePeaks = m_panel.ckbxPeaks.checked,
            .wrap = m_panel.ckbxWrap.checked,
            .gradient = m_gradient,
            .mapTexture = m_textureState,
            .bufferFilled = bufferFilled(),
            .tables = m_tables};
}

EffectOutcome Editor::run(const EffectInfo& effect, const Values& values, std::optional<std::uint32_t> seed)
{
    // The context is built anew for each run, so it holds the current Peaks and Wrap boxes,
    // colours and buffer state.
    EffectContext context = effectContext();
    SeededRun seeded(effect, context, seed);
    // The start is captured before the effect changes anything, for the recorded action to use.
    const EffectRunStart start = effectRunStart(*this);
    try {
        effect.run(context, values);
    } catch (...) {
        showOutcome(effect, context.outcome);
        throw;
    }
    showOutcome(effect, context.outcome);
    recordAction(*this, [&](History&) { return effectAction(*this, effect, values, context.outcome, start); });
    return context.outcome;
}

void Editor::showOutcome(const EffectInfo& effect, const EffectOutcome& outcome)
{
    if (outcome.limited) {
        // at() throws if the outcome names a field the effect does not have.
        const EffectField& field = effect.fields.at(outcome.limited->field);
        m_panel.edit(field.place).text = textFromValue(field, outcome.limited->value);
    }
    if (outcome.gradientDesigned)
        showDesignedGradient();
    if (outcome.seed) {
        // Every reported seed is remembered by ID, but the Seed box only changes when that effect
        // is the selected one. Clearing seedTyped means the next Execute passes no seed unless one
        // is typed again.
        m_lastSeeds[effect.id] = *outcome.seed;
        if (effect.id == m_curEffect) {
            m_panel.seed.text = std::to_string(*outcome.seed);
            m_panel.seedTyped = false;
        }
    }
}

void Editor::select(int id, const std::string& name)
{
    m_curEffect = id;
    m_effectName = name;
}

std::optional<Values> Editor::valuesFor(const EffectInfo& effect, ValueSource source, std::optional<ScrollDirection> arrow)
{
    // The Peaks box picks which setting slot each field reads or writes.
    const bool usePeaks = m_panel.ckbxPeaks.checked;
    Values values;
    // The size dialog is asked at most once, so a width field and a height field share one answer.
    std::optional<Size> size;
    for (const EffectField& field : effect.fields) {
        if (onPanel(field.place)) {
            const SettingSlot slot = field.slotFor(usePeaks);
            if (source == ValueSource::Remembered) {
                values.push_back(m_settings.get(slot));
                continue;
            }
            // Each value is stored as soon as it converts, so a later field's error leaves it
            // stored.
            PanelEdit& edit = m_panel.edit(field.place);
            const Value typed = valueFromText(field, edit.text);
            const Value value = corrected(field, typed);
            // Only Panel rewrites an edit and stores the value; Typed converts and corrects
            // without either.
            if (source == ValueSource::Panel) {
                if (value != typed && correctionShown(field.correction))
                    edit.text = textFromValue(field, value);
                m_settings.set(slot, value);
            }
            values.push_back(value);
            continue;
        }
        // A field that is not on the panel takes its value from a dialog or an arrow. A cancelled
        // dialog drops the whole run, but values already stored stay stored.
        switch (field.place) {
        case FieldPlace::ColorDialog: {
            std::optional<Rgb> color = m_host.chooseColor(m_colorDialogColor);
            if (!color)
                return std::nullopt;
            m_colorDialogColor = *color;
            values.push_back(*color);
            break;
        }
        case FieldPlace::SizeDialog:
            if (!size)
                size = m_host.askPictureSize(m_doc.shownSize);
            if (!size)
                return std::nullopt;
            // The same size answer gives either its height or its width, chosen by the field's
            // startFrom.
            values.push_back(std::int32_t{field.startFrom == FieldStart::PictureHeight ? size->height : size->width});
            break;
        case FieldPlace::ScrollArrows:
            if (!arrow)
                return std::nullopt;
            values.push_back(static_cast<std::int32_t>(*arrow));
            break;
        default:
            return std::nullopt;
        }
    }
    return values;
}

void Editor::runFromMenu(int id)
{
    const EffectInfo* effect = findEffect(id);
    if (!effect)
        return;
    // The menu runs with remembered values. It then selects the effect even when a dialog was
    // cancelled, though not when the run throws.
    if (std::optional<Values> values = valuesFor(*effect, ValueSource::Remembered))
        run(*effect, *values);
    selectFromMenu(id);
}

void Editor::selectFromMenu(int id)
{
    const EffectInfo* effect = findEffect(id);
    if (!effect)
        return;
    select(id, effect->menuName);
    showEffectPanel();
}

void Editor::selectFromTree(int id, const std::string& label)
{
    // An unknown ID selects 0, so the panel shows "Choose an effect...". lblEfct is cleared here
    // because only known effects refill it.
    select(findEffect(id) ? id : 0, label);
    m_panel.lblEfct.clear();
    showEffectPanel();
}

void Editor::hidePanelFields()
{
    // Every field, check box, arrow and seed box is hidden; the help line stays visible for each
    // case.
    for (PanelEdit* edit : {&m_panel.amtMain, &m_panel.amtSecond, &m_panel.peaks2, &m_panel.height2})
        edit->visible = false;
    for (PanelLabel* label : {&m_panel.lblMain, &m_panel.lblSecond, &m_panel.lblPeaks2, &m_panel.lblHeight2, &m_panel.lblBtn})
        label->visible = false;
    m_panel.ckbxWrap.visible = false;
    m_panel.ckbxPeaks.visible = false;
    m_panel.btnDefaultVisible = false;
    m_panel.udUDVisible = false;
    m_panel.udLRVisible = false;
    m_panel.seed.visible = false;
    m_panel.lblSeed.visible = false;
    m_panel.lblHelp.visible = true;
}

void Editor::showEffectPanel()
{
    PanelModel& p = m_panel;
    const EffectInfo* effect = findEffect(m_curEffect);
    // There are three cases: no selected effect, an effect without panel fields, and one whose
    // fields are filled from the remembered setting and captioned by the Peaks box.
    if (!effect) {
        p.lblHelp.text = panelTexts::chooseEffect;
        hidePanelFields();
    } else if (!effect->hasPanelFields()) {
        p.lblHelp.text = panelTexts::noSettings;
        p.lblEfct = m_effectName;
        hidePanelFields();
    } else {
        p.lblHelp.text = effect->helpText;
        hidePanelFields();
        p.lblEfct = m_effectName;
        const bool usePeaks = p.ckbxPeaks.checked;
        for (const EffectField& field : effect->fields) {
            if (field.place == FieldPlace::ScrollArrows)
                p.udUDVisible = p.udLRVisible = true;
            if (!onPanel(field.place))
                continue;
            showEdit(p.edit(field.place), textFromValue(field, m_settings.get(field.slotFor(usePeaks))));
            showLabel(p.label(field.place), field.captionFor(usePeaks));
            if (field.withoutPeaks)
                p.ckbxPeaks.visible = p.ckbxWrap.visible = true;
        }
        p.lblBtn.visible = effect->colorNote;
    }
    // The Seed box is shown for any random effect, even one without panel fields. It is empty
    // until that effect has run once.
    if (effect && effect->random()) {
        const auto last = m_lastSeeds.find(effect->id);
        showEdit(p.seed, last == m_lastSeeds.end() ? std::string() : std::to_string(last->second));
        p.lblSeed.visible = true;
    }
    // This rebuild clears seedTyped, so a typed seed does not survive a change of effect or of the
    // Peaks box.
    p.seedTyped = false;
    // The Default button follows from the help text, so it stays hidden in the two cases without
    // settings.
    p.btnDefaultVisible = p.lblHelp.text != panelTexts::noSettings && p.lblHelp.text != panelTexts::chooseEffect;
}

void Editor::execute()
{
    const EffectInfo* effect = findEffect(m_curEffect);
    if (!effect)
        return;
    // Execute stores the panel's values and passes a seed only if one was typed.
    if (std::optional<Values> values = valuesFor(*effect, ValueSource::Panel))
        run(*effect, *values, typedSeed());
}

std::optional<std::uint32_t> Editor::typedSeed() const
{
    const EffectInfo* effect = findEffect(m_curEffect);
    if (!effect || !effect->random() || !m_panel.seedTyped)
        return std::nullopt;
    return seedFromText(m_panel.seed.text);
}

void Editor::scroll(ScrollDirection direction)
{
    const EffectInfo& effect = scrollArrowsEffect();
    // The arrow's direction fills the arrow field, while the amount comes from the panel and is
    // stored as for Execute.
    if (std::optional<Values> values = valuesFor(effect, ValueSource::Panel, direction))
        run(effect, *values);
}

void Editor::restoreDefaults()
{
    if (const EffectInfo* effect = findEffect(m_curEffect)) {
        for (const EffectField& field : effect->fields) {
            const SettingSlot slot = field.slotFor(m_panel.ckbxPeaks.checked);
            // Only the slots for the current Peaks state are reset, so the other variant keeps its
            // values.
            if (field.restoredByDefault && slot.where != Remembered::Nowhere)
                m_settings.set(slot, m_settings.defaultOf(slot));
        }
    }
    showEffectPanel();
}

void Editor::setUsePeaks(bool checked)
{
    // An unchanged state returns early, because rebuilding the panel would also clear a typed
    // seed.
    if (m_panel.ckbxPeaks.checked == checked)
        return;
    m_panel.ckbxPeaks.checked = checked;
    showEffectPanel();
}

void Editor::designGradient()
{
    // The settings are compared before and after the design, so an action is recorded only when
    // the gradient or its size actually changed.
    const RecipeSettings before = settingsOf(*this);
    if (routines::designGradient(m_doc, m_host, m_gradient))
        showDesignedGradient();
    // A design closed without OK keeps its values too, and later steps use them.
    const RecipeSettings after = settingsOf(*this);
    if (after.gradient != before.gradient || after.gradientSize != before.gradientSize)
        recordAction(*this, gradientDesignAction(*this));
}

void Editor::showDesignedGradient()
{
    // The paste and merge entries are enabled together, and stay enabled for the rest of the run.
    m_thumbnails.gradient = m_gradient.bitmap();
    m_thumbnails.gradientVisible = true;
    m_menus.pasteGradientToImage = true;
    m_menus.mergeGradientWithImage = true;
}

void Editor::pasteGradientToImage()
{
    const RecipeSettings before = settingsOf(*this);
    routines::pasteGradientToImage(m_doc, m_gradient);
    recordAction(*this, {.line = "Gradient: Paste to Image", .steps = {recipe::pasteGradientStep()}, .settingsBefore = before});
}

void Editor::mergeGradientWithImage()
{
    // The merge runs only once a gradient exists, which the paste flag shows, and it runs like the
    // menu command for the merge effect.
    if (m_menus.pasteGradientToImage)
        runFromMenu(mergeEffect(MergeSource::Gradient).id);
}

void Editor::mergeBufferWithImage()
{
    if (m_menus.pasteBufferToImage)
        runFromMenu(mergeEffect(MergeSource::Buffer).id);
}

void Editor::fillBuffer(const Bitmap& picture)
{
    // The thumbnail copies the converted 24-bit buffer, not the picture as it was passed in.
    copyTo24Bit(m_doc.buffer, picture);
    m_thumbnails.buffer = m_doc.buffer;
    m_menus.pasteBufferToImage = true;
    m_menus.mergeBufferWithImage = true;
    m_menus.copyBufferToClipboard = true;
}

// ---------------------------------------------------------------------------------------------
// Document commands

void Editor::undo()
{
    // Undo takes no snapshot, so it restores the working picture from whatever the last snapshot
    // holds. The panel is sized to the working picture rather than fitted to the shown one.
    copyTo24Bit(m_doc.work, m_doc.undo);
    m_doc.showWork();
    m_doc.panelSize = {m_doc.work.width(), m_doc.work.height()};
    m_doc.labelSizeOf(m_doc.work);
    recordAction(*this, [this](History& history) { return history.undoAction(*this); });
}

void Editor::reset()
{
    // The snapshot comes first so a reset can be undone; the rest repeats loadPicture's steps from
    // the original.
    m_doc.snapshot();
    m_doc.show(m_doc.orig);
    m_doc.fitPanelToShown();
    copyTo24Bit(m_doc.work, m_doc.orig);
    m_doc.labelSizeOf(m_doc.work);
    recordAction(*this, {.line = "Reset", .steps = {recipe::resetStep()}});
}

void Editor::newPicture()
{
    // The snapshot is taken before the question. A Yes only saves and returns, and Cancel leaves
    // everything, so only No blanks the picture.
    m_doc.snapshot();
    switch (m_host.askToSave()) {
    case SaveAnswer::Yes:
        saveAs();
        return;
    case SaveAnswer::Cancel:
        return;
    case SaveAnswer::No:
        break;
    }
    m_doc.blankShown();
    m_thumbnails.gradient.clear();
    m_thumbnails.buffer.clear();
    m_doc.fitPanelToShown();
    copyTo24Bit(m_doc.work, m_doc.orig);
    m_doc.labelSizeOf(m_doc.work);
    recordAction(*this, {.line = "New", .steps = {recipe::newStep()}});
}

void Editor::open()
{
    if (std::optional<std::string> path = m_host.chooseFileToOpen())
        openFile(*path);
}

void Editor::openFile(const std::string& path)
{
    // If reading the file throws, the snapshot has already been taken but nothing is loaded or
    // recorded.
    m_doc.snapshot();
    loadPicture(readPictureFile(path));
    recordAction(*this, [&](History& history) { return openAction(history, *this, path); });
}

void Editor::saveAs()
{
    std::optional<std::string> chosen = m_host.chooseFileToSave();
    if (!chosen)
        return;
    // The target's path and format are derived from the chosen name, and the shown picture is what
    // gets written.
    SaveTarget target = saveTargetFor(*chosen);
    writePictureFile(target.path, m_doc.onScreen(), target.format);
}

bool Editor::closeQuery()
{
    switch (m_host.askToSave()) {
    case SaveAnswer::Yes:
        try {
            saveAs();
        } catch (const Error& error) {
            m_host.showError(error.what());
            return false;
        }
        return true;
    case SaveAnswer::No:
        return true;
    case SaveAnswer::Cancel:
        return false;
    }
    // This is reached only by an answer outside the three cases.
    return false;
}

} // namespace cpx
