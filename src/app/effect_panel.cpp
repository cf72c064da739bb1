/*
 * Builds the effect input panel over a PanelModel that it both edits and mirrors. The constructor
 * places each widget at a fixed position; each line edit is bound to one model field, so typing
 * writes its text back and emits valuesEdited, while checkboxes, arrows and the D button either
 * write to the model or re-emit as panel signals. refresh copies the whole model into the widgets,
 * so model changes show only after it is called.
 */
#include "app/effect_panel.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolButton>

namespace cpx {

namespace {

void showText(QLineEdit* widget, const PanelEdit& edit)
{
    // Text is set only when it differs, so a refresh during typing does not move the cursor the
    // user left.
    if (widget->text() != QString::fromStdString(edit.text)) {
        widget->setText(QString::fromStdString(edit.text));
        // A long number shows its start, as typed numbers are read.
        widget->setCursorPosition(0);
    }
    widget->setVisible(edit.visible);
}

void showText(QLabel* widget, const PanelLabel& label)
{
    widget->setText(QString::fromStdString(label.text));
    // Labels are only moved by makeLabel, so each new text needs adjustSize to give the label its
    // size.
    widget->adjustSize();
    widget->setVisible(label.visible);
}

} // namespace

// The model is held by reference and the edits' handlers keep references to its fields, so it must
// outlive the panel.
EffectPanel::EffectPanel(PanelModel& model, QWidget* parent) : QFrame(parent), m_model(model)
{
    setObjectName("pnlInput");
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
    setToolTip("User Input area");

    const QColor red(Qt::red);
    m_amtMain = makeEdit("eAmtMain", {8, 7, 33, 17}, model.amtMain);
    m_lblMain = makeLabel("lblMain", {48, 8}, red);
    m_amtSecond = makeEdit("eAmtSecond", {8, 31, 33, 17}, model.amtSecond);
    m_lblSecond = makeLabel("lblSecond", {48, 32}, red);
    m_peaks2 = makeEdit("ePeaks2", {8, 55, 33, 17}, model.peaks2);
    // The Peaks2 label alone takes the normal text colour rather than red.
    m_lblPeaks2 = makeLabel("lblPeaks2", {48, 56}, palette().color(QPalette::WindowText));
    m_height2 = makeEdit("eHeight2", {8, 79, 33, 17}, model.height2);
    m_lblHeight2 = makeLabel("lblHeight2", {48, 80}, red);

    m_wrap = new QCheckBox("Wrap", this);
    m_wrap->setObjectName("ckbxWrap");
    m_wrap->setGeometry(5, 56, 49, 17);
    // toggled also fires when refresh calls setChecked, which only writes the model's own value
    // back.
    connect(m_wrap, &QCheckBox::toggled, this, [this](bool checked) { m_model.ckbxWrap.checked = checked; });

    m_peaks = new QCheckBox("Use Peaks", this);
    m_peaks->setObjectName("ckbxPeaks");
    m_peaks->setGeometry(58, 56, 73, 17);
    // clicked fires only on a user click, so refresh's setChecked does not emit usePeaksClicked,
    // and the model is left to that signal's handler.
    connect(m_peaks, &QCheckBox::clicked, this, [this](bool checked) { emit usePeaksClicked(checked); });

    m_udUD = new UpDown(Qt::Vertical, this);
    m_udUD->setObjectName("udUD");
    m_udUD->setGeometry(32, 32, 16, 41);
    m_udLR = new UpDown(Qt::Horizontal, this);
    m_udLR->setObjectName("udLR");
    m_udLR->setGeometry(64, 45, 41, 16);
    for (UpDown* arrows : {m_udUD, m_udLR}) {
        arrows->setRange(-1000, 1000);
        arrows->setToolTip("Hold down to repeat");
    }
    connect(m_udUD, &UpDown::clicked, this, &EffectPanel::scrollUpDown);
    connect(m_udLR, &UpDown::clicked, this, &EffectPanel::scrollLeftRight);

    m_lblBtn = new QLabel(this);
    m_lblBtn->setObjectName("lblBtn");
    m_lblBtn->setGeometry(8, 28, 112, 39);
    m_lblBtn->setAlignment(Qt::AlignCenter);
    m_lblBtn->setWordWrap(true);
    QPalette btnPalette = m_lblBtn->palette();
    btnPalette.setColor(QPalette::WindowText, red);
    m_lblBtn->setPalette(btnPalette);

    m_lblHelp = makeLabel("lblHelp", {8, 80}, QColor(0, 255, 0));
    // A preview's message may take a second line; left of "D", above the Preview row.
    m_lblHelp->setWordWrap(true);
    m_lblHelp->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    m_preview = new QCheckBox("Preview", this);
    m_preview->setObjectName("ckbxPreview");
    m_preview->setGeometry(4, previewRowTop, m_preview->sizeHint().width(), 17);
    m_preview->setToolTip("Show the effect with the typed values on the picture");
    // toggled fires on setChecked too, so a refresh that changes the model's Preview value emits
    // previewToggled.
    connect(m_preview, &QCheckBox::toggled, this, &EffectPanel::previewToggled);

    // The seed has a row of its own, wide enough for the largest seed.
    m_lblSeed = makeLabel("lblSeed", {8, seedRowTop + 1}, red);
    m_lblSeed->setText(QString::fromStdString(model.lblSeed.text));
    m_lblSeed->adjustSize();
    // The seed box starts 4 pixels right of the label, so the label's text is set and sized first.
    const int seedLeft = m_lblSeed->geometry().right() + 4;
    m_seed = makeEdit("eSeed", {seedLeft, seedRowTop, 0, 17}, model.seed);
    QStyleOptionFrame frame;
    frame.initFrom(m_seed);
    frame.lineWidth = m_seed->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, m_seed);
    // The line edit's own margin of 2 each side and room for the cursor after the last digit.
    const QSize text(m_seed->fontMetrics().horizontalAdvance("4294967295") + 2 * 2 + 1, 17);
    m_seed->resize(m_seed->style()->sizeFromContents(QStyle::CT_LineEdit, &frame, text, m_seed).width(), 17);
    // Runs alongside the handler makeEdit connected, which stores the text and emits valuesEdited.
    connect(m_seed, &QLineEdit::textEdited, this, [this] { m_model.seedTyped = true; });

    m_default = new QToolButton(this);
    m_default->setObjectName("btnDefault");
    m_default->setText("D");
    m_default->setAutoRaise(true);
    m_default->setToolTip("Reset to Default");
    m_default->setGeometry(117, 87, 17, 16);
    connect(m_default, &QToolButton::clicked, this, &EffectPanel::defaultClicked);

    refresh();
}

QLineEdit* EffectPanel::makeEdit(const char* name, QRect place, PanelEdit& edit)
{
    auto* widget = new QLineEdit(this);
    widget->setObjectName(name);
    widget->setGeometry(place);
    widget->setTextMargins(0, 0, 0, 0);
    // textEdited fires only for user typing, not for setText in refresh, so refreshing neither
    // writes back nor emits valuesEdited.
    connect(widget, &QLineEdit::textEdited, this, [this, &edit](const QString& text) {
        edit.text = text.toStdString();
        emit valuesEdited();
    });
    return widget;
}

QLabel* EffectPanel::makeLabel(const char* name, QPoint place, const QColor& color)
{
    auto* label = new QLabel(this);
    label->setObjectName(name);
    label->move(place);
    QPalette labelPalette = label->palette();
    labelPalette.setColor(QPalette::WindowText, color);
    label->setPalette(labelPalette);
    return label;
}

void EffectPanel::refresh()
{
    const PanelModel& m = m_model;
    showText(m_amtMain, m.amtMain);
    showText(m_amtSecond, m.amtSecond);
    showText(m_peaks2, m.peaks2);
    showText(m_height2, m.height2);
    showText(m_lblMain, m.lblMain);
    showText(m_lblSecond, m.lblSecond);
    showText(m_lblPeaks2, m.lblPeaks2);
    showText(m_lblHeight2, m.lblHeight2);
    m_lblBtn->setText(QString::fromStdString(m.lblBtn.text));
    m_lblBtn->setVisible(m.lblBtn.visible);
    // While previewing, a message replaces the help text. A fourth field (SineWave Both, which
    // is not random) leaves the help line no room on its row, so the message goes beside
    // Preview; the tool tip holds it whole.
    const bool message = !m.previewMessage.empty();
    m_lblHelp->setText(QString::fromStdString(message ? m.previewMessage : m.lblHelp.text));
    m_lblHelp->setToolTip(message ? m_lblHelp->text() : QString());
    // With a message and the fourth field shown, the help moves to x 61 on the Preview row, 74
    // wide, down to height; otherwise it sits at 8, 80, 108 wide, ending at the Preview row.
    if (message && m.height2.visible)
        m_lblHelp->setGeometry(61, previewRowTop, 74, height - previewRowTop);
    else
        m_lblHelp->setGeometry(8, 80, 108, previewRowTop - 80);
    // A message shows even when the model hides the help label.
    m_lblHelp->setVisible(m.lblHelp.visible || message);
    showText(m_seed, m.seed);
    // A seed may be wider than the box.
    m_seed->setToolTip(QString::fromStdString(m.seed.text));
    showText(m_lblSeed, m.lblSeed);
    m_preview->setChecked(m.ckbxPreview.checked);
    m_preview->setVisible(m.ckbxPreview.visible);
    m_wrap->setChecked(m.ckbxWrap.checked);
    m_wrap->setVisible(m.ckbxWrap.visible);
    m_peaks->setChecked(m.ckbxPeaks.checked);
    m_peaks->setVisible(m.ckbxPeaks.visible);
    m_udUD->setVisible(m.udUDVisible);
    m_udLR->setVisible(m.udLRVisible);
    m_default->setVisible(m.btnDefaultVisible);
}

} // namespace cpx
