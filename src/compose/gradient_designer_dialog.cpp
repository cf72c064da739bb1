/*
 * Modal dialog that edits a GradientRenderer through its preview control m_hGrad. design() binds
 * the caller's gradient to the preview, loads the fields and runs the dialog. Afterwards it
 * rebinds the preview to a copy of that gradient. Each field or style change passes the current
 * gradient to a designer:: handler, which parses the text and changes the gradient; the preview is
 * then told through gradientChanged() so that it takes the new size and repaints. The colour
 * buttons share one QColorDialog and use the preview's own colour setters.
 */
#include "compose/gradient_designer_dialog.h"

#include "catalogue/gradient_state.h"
#include "compose/chroma_gradient.h"
#include "error.h"
#include "widgets/error_box.h"
#include "widgets/fonts.h"
#include "widgets/qt_bitmap.h"

#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include <span>

namespace cpx {

namespace {

// One required digit and up to three more: whole numbers 0 ... 9999.
constexpr const char* sizeMask = "9000;_";

// The field's text as the handlers read it: a gap left between digits stays a blank (and so
// does not convert), blanks after the last digit do not count.
std::string fieldText(const QLineEdit* field)
{
    // displayText shows the mask's blank '_' in unfilled places. Turning those into spaces keeps a
    // gap inside the number, so "1_5" becomes "1 5" and fails to convert, while "25__" becomes
    // "25".
    QString text = field->displayText();
    text.replace('_', ' ');
    while (text.endsWith(' '))
        text.chop(1);
    return text.toStdString();
}

} // namespace

GradientDesignerDialog::GradientDesignerDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint)
{
    setObjectName("fGradient");
    setWindowTitle("Gradient Designer");
    setFont(standardFont());
    setModal(true);
    // Black window background; the red label palette below is copied from this one, so it keeps
    // the black too.
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);
    resize(454, 409);
    setMinimumSize(454, 409);

    QPalette red = palette();
    red.setColor(QPalette::WindowText, Qt::red);
    // The helpers place controls at fixed positions: captions in the row at y 8 and the size and
    // angle fields at y 24 beneath them.
    auto label = [&](const char* name, const char* text, int x) {
        auto* caption = new QLabel(text, this);
        caption->setObjectName(name);
        caption->setPalette(red);
        caption->setGeometry(x, 8, 48, 14);
        return caption;
    };
    auto field = [&](const char* name, const char* text, int x) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(name);
        // The mask is set before the text, so the initial text is fitted to the mask.
        edit->setInputMask(sizeMask);
        edit->setText(text);
        edit->setGeometry(x, 24, 41, 21);
        return edit;
    };
    auto button = [&](const char* name, const char* text, int x, int y, int width) {
        auto* push = new QPushButton(text, this);
        push->setObjectName(name);
        // Off, so a focused button does not become the dialog's default button, which Enter would
        // press.
        push->setAutoDefault(false);
        push->setGeometry(x, y, width, 25);
        return push;
    };

    m_label1 = label("Label1", "Width", 8);
    m_meWide = field("meWide", "256", 8);
    m_label2 = label("Label2", "Height", 56);
    m_meHigh = field("meHigh", "256", 56);
    m_label3 = label("Label3", "Style", 104);
    m_cbStyle = new QComboBox(this);
    m_cbStyle->setObjectName("cbStyle");
    m_cbStyle->setEditable(true);
    m_cbStyle->setInsertPolicy(QComboBox::NoInsert);
    for (const GradientStyleItem& item : gradientStyleItems())
        m_cbStyle->addItem(item.name);
    // Must agree with the style given to hGrad below.
    m_cbStyle->setCurrentIndex(1); // "VertCenter"
    m_cbStyle->setGeometry(104, 24, 97, 21);
    m_label4 = label("Label4", "Angle", 208);
    m_meAngle = field("meAngle", "45", 208);
    m_bFromCl = button("bFromCl", "From Color...", 264, 8, 89);
    m_bClTo = button("bClTo", "To Color...", 264, 40, 89);
    m_bOK = button("bOK", "OK", 368, 8, 75);

    m_hGrad = new ChromaGradient(this);
    m_hGrad->setObjectName("hGrad");
    m_hGrad->move(8, 80);
    // These setters run before design() binds anything, so they change the control's own gradient,
    // m_own.
    m_hGrad->setBeginColor(QColor(0x80, 0x00, 0x80)); // purple
    m_hGrad->setEndColor(QColor(0x00, 0xFF, 0xFF));   // aqua
    m_hGrad->setGradientStyle(GradientStyle::VertCenter);
    m_hGrad->setStartAngle(45);
    m_hGrad->setSteps(255);
    m_hGrad->setGradientSize(256, 256);

    m_cDlg = new QColorDialog(this);
    m_cDlg->setObjectName("cDlg");

    // Signals are connected only after the initial values are set, so building the dialog runs no
    // handler.
    connect(m_meWide, &QLineEdit::textChanged, this, &GradientDesignerDialog::meWideChange);
    connect(m_meHigh, &QLineEdit::textChanged, this, &GradientDesignerDialog::meHighChange);
    connect(m_meAngle, &QLineEdit::textChanged, this, &GradientDesignerDialog::meAngleChange);
    // Choosing an item and typing text both go to one handler, which decides whether the text
    // names an item.
    connect(m_cbStyle, &QComboBox::currentIndexChanged, this, &GradientDesignerDialog::cbStyleChange);
    connect(m_cbStyle, &QComboBox::editTextChanged, this, &GradientDesignerDialog::cbStyleChange);
    connect(m_bFromCl, &QPushButton::clicked, this, &GradientDesignerDialog::bFromClClick);
    connect(m_bClTo, &QPushButton::clicked, this, &GradientDesignerDialog::bClToClick);
    connect(m_bOK, &QPushButton::clicked, this, &GradientDesignerDialog::bOkClick);
}

bool GradientDesignerDialog::design(GradientRenderer& gradient, Size pictureSize)
{
    // From here on, every handler changes the caller's gradient directly.
    m_hGrad->bindGradient(&gradient);
    // The size fields' signals are not blocked, so the setText calls below run meWideChange and
    // meHighChange on the bound gradient.
    showStyleAndAngleOf(gradient);
    m_meWide->setText(QString::number(pictureSize.width));
    m_meHigh->setText(QString::number(pictureSize.height));
    // The size is also set directly, because setText emits nothing when the field already holds
    // that text.
    m_hGrad->setGradientSize(pictureSize.width, pictureSize.height);
    const bool confirmed = exec() == QDialog::Accepted;
    // The control keeps a copy, so it never points at a gradient that is gone.
    GradientRenderer kept = gradient;
    m_hGrad->bindGradient(nullptr);
    m_hGrad->gradient() = kept;
    // The copy was assigned behind the control's setters, so the control is told afterwards to
    // take its size and repaint.
    m_hGrad->gradientChanged();
    return confirmed;
}

// A step through the History may have put back another gradient than the fields last gave.
// Text that gives no value stays as typed.
void GradientDesignerDialog::showStyleAndAngleOf(const GradientRenderer& gradient)
{
    // The blockers keep the changes below from running cbStyleChange and meAngleChange, which
    // would write back into the gradient.
    const QSignalBlocker styleBlocker(m_cbStyle);
    const QSignalBlocker angleBlocker(m_meAngle);
    const int index = m_cbStyle->findText(m_cbStyle->currentText(), Qt::MatchFixedString);
    const std::span<const GradientStyleItem> items = gradientStyleItems();
    // A combo index is also an index into gradientStyleItems(), because the box was filled from
    // that list in order.
    if (index >= 0 && items[static_cast<std::size_t>(index)].style != gradient.gradientStyle())
        m_cbStyle->setCurrentIndex(m_cbStyle->findText(gradientStyleName(gradient.gradientStyle())));
    bool isNumber = false;
    const int angle = m_meAngle->text().trimmed().toInt(&isNumber);
    if (isNumber && angle != gradient.startAngle())
        m_meAngle->setText(QString::number(gradient.startAngle()));
}

template <typename Handler>
void GradientDesignerDialog::fromField(QLineEdit* field, Handler handler)
{
    // When the handler throws, the error box is shown; gradientChanged runs whether or not it
    // threw.
    try {
        handler(m_hGrad->gradient(), fieldText(field));
    } catch (const Error& error) {
        showErrorBox(this, QString::fromStdString(error.what()));
    }
    m_hGrad->gradientChanged();
}

void GradientDesignerDialog::meWideChange()
{
    fromField(m_meWide, [](GradientRenderer& gradient, const std::string& text) { designer::widthChanged(gradient, text); });
}

void GradientDesignerDialog::meHighChange()
{
    fromField(m_meHigh, [](GradientRenderer& gradient, const std::string& text) { designer::heightChanged(gradient, text); });
}

void GradientDesignerDialog::meAngleChange()
{
    fromField(m_meAngle, [](GradientRenderer& gradient, const std::string& text) { designer::angleChanged(gradient, text); });
}

void GradientDesignerDialog::cbStyleChange()
{
    // Text typed into the box counts only when it names an item.
    const int index = m_cbStyle->findText(m_cbStyle->currentText(), Qt::MatchFixedString);
    // findText gives -1 when the text names no item, and that -1 is passed on unchanged.
    designer::styleChosen(m_hGrad->gradient(), index);
    m_hGrad->gradientChanged();
}

void GradientDesignerDialog::bFromClClick()
{
    // The shared colour dialog opens on the current begin colour; cancelling it leaves the colour
    // as it was.
    m_cDlg->setCurrentColor(m_hGrad->beginColor());
    if (m_cDlg->exec() == QDialog::Accepted)
        m_hGrad->setBeginColor(m_cDlg->selectedColor());
}

void GradientDesignerDialog::bClToClick()
{
    m_cDlg->setCurrentColor(m_hGrad->endColor());
    if (m_cDlg->exec() == QDialog::Accepted)
        m_hGrad->setEndColor(m_cDlg->selectedColor());
}

void GradientDesignerDialog::bOkClick()
{
    // accept() makes exec() in design() return Accepted, so design() returns true.
    accept();
}

} // namespace cpx
