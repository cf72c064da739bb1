/*
 * Modal dialog over a TransparentPasteOptions object. execOn() sets the radio buttons and the
 * check box from the options before attaching them, so loading the controls writes nothing back;
 * it then runs the dialog. While the dialog runs, each radio click, the resize check box and the
 * swatch change the options at once. The swatch is then repainted with the colour the options give
 * for the corner and pen colours passed in. The options pointer is cleared when exec returns.
 */
#include "compose/transparent_paste_dialog.h"

#include "widgets/fonts.h"
#include "widgets/qt_bitmap.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

namespace cpx {

namespace {

// The colour swatch: a filled rectangle that reports presses.
class Swatch : public QFrame {
public:
    using QFrame::QFrame;
    // Set by the owner; when it is empty, a press only accepts the event.
    std::function<void()> onPress;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (onPress)
            onPress();
        // Accepting the press keeps it from going on to the group box.
        event->accept();
    }
};

} // namespace

TransparentPasteDialog::TransparentPasteDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName("fTrans");
    setWindowTitle("Transparent Paste Options");
    setFont(standardFont());
    setFixedSize(288, 239);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    m_groupBox1 = new QGroupBox("Transparent Color Selection", this);
    m_groupBox1->setObjectName("GroupBox1");
    m_groupBox1->setGeometry(8, 8, 272, 145);
    m_rbNorm = new QRadioButton("Normal (Lower left pixel is transparent color)", m_groupBox1);
    m_rbNorm->setObjectName("rbNorm");
    m_rbNorm->setGeometry(12, 22, 254, 17);
    m_rbNorm->setChecked(true);
    m_rbPen = new QRadioButton("Use Pen Color for transparent color", m_groupBox1);
    m_rbPen->setObjectName("rbPen");
    m_rbPen->setGeometry(12, 44, 254, 17);
    m_rbCustom = new QRadioButton("Custom Color...", m_groupBox1);
    m_rbCustom->setObjectName("rbCustom");
    m_rbCustom->setGeometry(12, 66, 254, 17);
    auto* swatch = new Swatch(m_groupBox1);
    swatch->onPress = [this] { shape1MouseDown(); };
    m_shape1 = swatch;
    m_shape1->setObjectName("Shape1");
    m_shape1->setGeometry(12, 94, 41, 41);
    m_shape1->setFrameShape(QFrame::Box);
    m_shape1->setAutoFillBackground(true);
    m_shape1->setCursor(Qt::PointingHandCursor);
    // White until execOn paints the colour the options give.
    paintSwatch(colors::white);
    m_lblTrans = new QLabel("Transparent Color", m_groupBox1);
    m_lblTrans->setObjectName("lblTrans");
    m_lblTrans->setGeometry(62, 106, 150, 17);

    m_cbReSize = new QCheckBox("ReSize Clipboard Image before paste", this);
    m_cbReSize->setObjectName("cbReSize");
    m_cbReSize->setGeometry(16, 164, 260, 17);
    m_cbReSize->setChecked(true);

    m_btnOK = new QPushButton("OK", this);
    m_btnOK->setObjectName("btnOK");
    m_btnOK->setGeometry(56, 200, 75, 25);
    m_btnOK->setDefault(true);
    m_btnCancel = new QPushButton("Cancel", this);
    m_btnCancel->setObjectName("btnCancel");
    m_btnCancel->setGeometry(156, 200, 75, 25);

    connect(m_btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // These use clicked rather than toggled: setChecked calls in execOn do not emit clicked, so
    // only the user's clicks change the choice.
    connect(m_rbNorm, &QRadioButton::clicked, this, [this] { choose(TransparentChoice::Normal); });
    connect(m_rbPen, &QRadioButton::clicked, this, [this] { choose(TransparentChoice::Pen); });
    connect(m_rbCustom, &QRadioButton::clicked, this, [this] { choose(TransparentChoice::Custom); });
    // toggled does fire on setChecked, and the null check keeps execOn's loading from writing
    // resize.
    connect(m_cbReSize, &QCheckBox::toggled, this, [this](bool checked) {
        if (m_options)
            m_options->resize = checked;
    });
}

bool TransparentPasteDialog::execOn(TransparentPasteOptions& options, Rgb cornerColor, Rgb penColor)
{
    // Cleared first, so the setChecked calls below cannot reach an options object left from an
    // earlier run.
    m_options = nullptr;
    m_cornerColor = cornerColor;
    m_penColor = penColor;
    QRadioButton* checked = options.choice == TransparentChoice::Pen ? m_rbPen
                            : options.choice == TransparentChoice::Custom ? m_rbCustom
                                                                          : m_rbNorm;
    // The radio buttons are exclusive within the group box, so checking one unchecks the other
    // two.
    checked->setChecked(true);
    m_cbReSize->setChecked(options.resize);
    m_options = &options;
    paintSwatch(options.transparentColor(cornerColor, penColor));
    if (QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    // Cancel does not undo changes already made to the options; the result only tells which way
    // the dialog closed.
    const bool ok = exec() == QDialog::Accepted;
    m_options = nullptr;
    return ok;
}

void TransparentPasteDialog::choose(TransparentChoice choice)
{
    if (!m_options)
        return;
    m_options->choice = choice;
    // The choice is written at once, and the swatch shows the colour the options now give.
    paintSwatch(m_options->transparentColor(m_cornerColor, m_penColor));
}

void TransparentPasteDialog::shape1MouseDown()
{
    if (!m_options)
        return;
    // The callback opens a QColorDialog on the given colour and returns nullopt on cancel, or the
    // chosen colour otherwise.
    m_options->clickSwatch([this](Rgb initial) -> std::optional<Rgb> {
        QColorDialog dialog(toQColor(initial), this);
        dialog.setObjectName("ColorDialog1");
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return fromQColor(dialog.selectedColor());
    });
    // The swatch is repainted in every case, from the options' current colour.
    paintSwatch(m_options->transparentColor(m_cornerColor, m_penColor));
}

void TransparentPasteDialog::paintSwatch(Rgb color)
{
    // m_swatchColor keeps the painted colour apart from the palette.
    m_swatchColor = color;
    QPalette palette = m_shape1->palette();
    // The Window role is what gets filled, because auto-fill background was turned on in the
    // constructor.
    palette.setColor(QPalette::Window, toQColor(color));
    m_shape1->setPalette(palette);
}

} // namespace cpx
