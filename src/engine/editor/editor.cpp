#include "editor/editor.h"

#include "codecs/picture_file.h"
#include "editor/catalogue.h"
#include "editor/conversions.h"
#include "editor/routines.h"
#include "effects/color.h"
#include "error.h"

#include <cmath>

namespace cpx {

EffectSettings::EffectSettings()
{
    for (const EffectInfo& info : effectCatalogue())
        m_def.at(static_cast<std::size_t>(info.id - 100)) = info.defaultValue;
    m_val = m_def;
}

Editor::Editor(Host& host) : m_host(host)
{
    m_lightenTable = effects::buildLightenTable();
    fillTextureSineTable(1.8f);

    m_doc.orig = Bitmap(256, 256);
    m_doc.show(m_doc.orig);
    copyTo24Bit(m_doc.work, m_doc.orig);
    copyTo24Bit(m_doc.undo, m_doc.orig);
    m_doc.fitPanelToShown();
    m_doc.labelSizeOf(m_doc.work);
}

void Editor::fillTextureSineTable(float factor)
{
    for (int t = 0; t < 256; ++t)
        m_textureSineTable[static_cast<std::size_t>(t)] =
            static_cast<float>(std::sin(static_cast<long double>(t) * (1.0L / 255.0L)) * static_cast<long double>(factor));
}

// ---------------------------------------------------------------------------------------------
// Effect selection and the parameter panel

void Editor::select(int id, const std::string& name)
{
    m_curEffect = id;
    m_effectName = name;
}

void Editor::callRoutine(const EffectInfo& info)
{
    if (info.call)
        info.call(*this);
}

void Editor::runFromMenu(int id)
{
    const EffectInfo* info = findEffect(id);
    if (!info)
        return;
    callRoutine(*info);
    selectFromMenu(id);
}

void Editor::selectFromMenu(int id)
{
    const EffectInfo* info = findEffect(id);
    if (!info)
        return;
    select(id, info->menuName);
    showEffectPanel();
}

void Editor::selectFromTree(int id, const std::string& label)
{
    select(findEffect(id) ? id : 0, label);
    m_panel.lblEfct.clear();
    showEffectPanel();
}

void Editor::hidePanelFields()
{
    for (PanelEdit* edit : {&m_panel.amtMain, &m_panel.amtSecond, &m_panel.peaks2, &m_panel.height2})
        edit->visible = false;
    for (PanelLabel* label : {&m_panel.lblMain, &m_panel.lblSecond, &m_panel.lblPeaks2, &m_panel.lblHeight2, &m_panel.lblBtn})
        label->visible = false;
    m_panel.ckbxWrap.visible = false;
    m_panel.ckbxPeaks.visible = false;
    m_panel.btnDefaultVisible = false;
    m_panel.udUDVisible = false;
    m_panel.udLRVisible = false;
    m_panel.lblHelp.visible = true;
}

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

void Editor::showEffectPanel()
{
    PanelModel& p = m_panel;
    const EffectInfo* info = findEffect(m_curEffect);
    if (m_curEffect == 0 || !info) {
        if (m_curEffect == 0) {
            p.lblHelp.text = panelTexts::chooseEffect;
        } else {
            p.lblHelp.text = panelTexts::noSettings;
            p.lblEfct = m_effectName;
        }
        hidePanelFields();
    } else if (info->layout == PanelLayout::None) {
        p.lblHelp.text = panelTexts::noSettings;
        p.lblEfct = m_effectName;
        hidePanelFields();
    } else {
        p.lblHelp.text = info->helpText;
        hidePanelFields();
        p.lblEfct = m_effectName;
        EffectSettings& s = m_settings;
        switch (info->layout) {
        case PanelLayout::Single:
        case PanelLayout::Scroll:
        case PanelLayout::Buttonize:
            showEdit(p.amtMain, textFromInteger(s.val(m_curEffect)));
            showLabel(p.lblMain, info->mainCaption);
            p.udUDVisible = p.udLRVisible = info->layout == PanelLayout::Scroll;
            p.lblBtn.visible = info->layout == PanelLayout::Buttonize;
            break;
        case PanelLayout::SineWave: {
            bool upDown = m_curEffect == 200;
            if (p.ckbxPeaks.checked) {
                showEdit(p.amtMain, textFromReal(upDown ? s.peaksUD : s.peaksLR));
                showLabel(p.lblMain, "Peaks");
            } else {
                showEdit(p.amtMain, textFromReal(upDown ? s.waveLenUD : s.waveLenLR));
                showLabel(p.lblMain, "Wavelength");
            }
            showEdit(p.amtSecond, textFromInteger(s.val(m_curEffect)));
            showLabel(p.lblSecond, "Height");
            p.ckbxPeaks.visible = true;
            p.ckbxWrap.visible = true;
            break;
        }
        case PanelLayout::SineBoth:
            showEdit(p.amtMain, textFromReal(s.peaksUD));
            showLabel(p.lblMain, "Peaks U/D");
            showEdit(p.amtSecond, textFromInteger(s.val(200)));
            showLabel(p.lblSecond, "Height");
            showEdit(p.peaks2, textFromReal(s.peaksLR));
            showLabel(p.lblPeaks2, "Peaks L/R");
            showEdit(p.height2, textFromInteger(s.val(201)));
            showLabel(p.lblHeight2, "Height");
            p.lblHelp.text.clear();
            break;
        case PanelLayout::FishEye:
            showEdit(p.amtMain, textFromReal(s.fishMag));
            showLabel(p.lblMain, "Magnification");
            break;
        case PanelLayout::Marble:
            showEdit(p.amtMain, textFromInteger(s.val(214)));
            showLabel(p.lblMain, "Graininess");
            showEdit(p.amtSecond, textFromReal(s.marbleScale));
            showLabel(p.lblSecond, "Scale");
            showEdit(p.peaks2, textFromInteger(s.marbleTurb));
            showLabel(p.lblPeaks2, "Turbulence");
            break;
        case PanelLayout::None:
            break;
        }
    }
    p.btnDefaultVisible = p.lblHelp.text != panelTexts::noSettings && p.lblHelp.text != panelTexts::chooseEffect;
}

void Editor::execute()
{
    const EffectInfo* info = findEffect(m_curEffect);
    if (!info)
        return;
    EffectSettings& s = m_settings;
    PanelModel& p = m_panel;
    const int id = info->id;
    auto integerOf = [](const PanelEdit& edit) { return integerFromText(edit.text); };
    auto singleOf = [](const PanelEdit& edit) { return static_cast<float>(realFromText(edit.text)); };

    switch (info->rule) {
    case ExecuteRule::None:
        break;
    case ExecuteRule::MainInteger:
        s.val(id) = integerOf(p.amtMain);
        break;
    case ExecuteRule::BlurRadius:
        if (integerOf(p.amtMain) > 5)
            p.amtMain.text = "1";
        s.val(id) = integerOf(p.amtMain);
        break;
    case ExecuteRule::SineUpDown:
    case ExecuteRule::SineLeftRight: {
        bool upDown = info->rule == ExecuteRule::SineUpDown;
        s.val(id) = integerOf(p.amtSecond);
        float wave = singleOf(p.amtMain);
        if (p.ckbxPeaks.checked)
            (upDown ? s.peaksUD : s.peaksLR) = wave;
        else
            (upDown ? s.waveLenUD : s.waveLenLR) = wave;
        if (upDown)
            routines::sineWaveUpDown(*this, s.val(id), singleOf(p.amtMain));
        else
            routines::sineWaveLeftRight(*this, s.val(id), singleOf(p.amtMain));
        return;
    }
    case ExecuteRule::SineBoth:
        s.peaksUD = singleOf(p.amtMain);
        s.val(200) = integerOf(p.amtSecond);
        s.peaksLR = singleOf(p.peaks2);
        s.val(201) = integerOf(p.height2);
        break;
    case ExecuteRule::FishEye:
        s.fishMag = singleOf(p.amtMain);
        break;
    case ExecuteRule::AstroidThickness: {
        std::int32_t value = integerOf(p.amtMain);
        if (value % 2 == 0)
            ++value;
        if (value > 7)
            value = 7;
        s.val(id) = value;
        break;
    }
    case ExecuteRule::Marble:
        s.val(214) = integerOf(p.amtMain);
        s.marbleScale = singleOf(p.amtSecond);
        s.marbleTurb = integerOf(p.peaks2);
        break;
    case ExecuteRule::ScrollAmount:
        s.val(407) = integerOf(p.amtMain);
        return;
    }
    callRoutine(*info);
}

void Editor::restoreDefaults()
{
    EffectSettings& s = m_settings;
    if (findEffect(m_curEffect))
        s.val(m_curEffect) = s.def(m_curEffect);
    if (m_curEffect == 202) {
        s.peaksUD = EffectSettings::peaksUDDef;
        s.peaksLR = EffectSettings::peaksLRDef;
        s.val(200) = s.def(200);
        s.val(201) = s.def(201);
    }
    if (m_curEffect == 204)
        s.fishMag = EffectSettings::fishMagDef;
    if (m_curEffect == 214) {
        s.marbleScale = EffectSettings::marbleScaleDef;
        s.marbleTurb = EffectSettings::marbleTurbDef;
    }
    showEffectPanel();
}

void Editor::setUsePeaks(bool checked)
{
    if (m_panel.ckbxPeaks.checked == checked)
        return;
    m_panel.ckbxPeaks.checked = checked;
    showEffectPanel();
}

void Editor::mergeGradientWithImage()
{
    if (m_menus.pasteGradientToImage) {
        routines::mergeGradient(*this, m_settings.val(503));
        select(503, "Merge Gradient");
        showEffectPanel();
    }
}

void Editor::mergeBufferWithImage()
{
    if (m_menus.pasteBufferToImage) {
        routines::mergeBuffer(*this, m_settings.val(504));
        select(504, "Merge Buffer");
        showEffectPanel();
    }
}

void Editor::fillBuffer(const Bitmap& picture)
{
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
    copyTo24Bit(m_doc.work, m_doc.undo);
    m_doc.showWork();
    m_doc.panelSize = {m_doc.work.width(), m_doc.work.height()};
    m_doc.labelSizeOf(m_doc.work);
}

void Editor::reset()
{
    m_doc.snapshot();
    m_doc.show(m_doc.orig);
    m_doc.fitPanelToShown();
    copyTo24Bit(m_doc.work, m_doc.orig);
    m_doc.labelSizeOf(m_doc.work);
}

void Editor::newPicture()
{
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
}

void Editor::open()
{
    if (std::optional<std::string> path = m_host.chooseFileToOpen())
        openFile(*path);
}

void Editor::openFile(const std::string& path)
{
    m_doc.snapshot();
    Bitmap loaded = readPictureFile(path);
    copyTo24Bit(m_doc.orig, loaded);
    m_doc.show(m_doc.orig);
    m_doc.fitPanelToShown();
    copyTo24Bit(m_doc.work, m_doc.orig);
    m_doc.labelSizeOf(m_doc.work);
}

void Editor::saveAs()
{
    std::optional<std::string> chosen = m_host.chooseFileToSave();
    if (!chosen)
        return;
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
    return false;
}

// ---------------------------------------------------------------------------------------------
// The effect frame

EffectFrame::EffectFrame(Editor& editor) : m_editor(editor)
{
    m_editor.host().setBusy(true);
    m_editor.doc().snapshot();
}

EffectFrame::~EffectFrame()
{
    m_editor.host().setBusy(false);
}

void EffectFrame::finish()
{
    m_editor.doc().showWork();
}

} // namespace cpx
