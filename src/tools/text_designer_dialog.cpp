/*
 * Builds and runs the Text Designer. Each control writes its choice into m_style and calls
 * showStyle, which sets the preview label's font and colours from it. The text is edited in place:
 * a click on the label, seen by eventFilter, moves its text into a hidden line edit laid over it,
 * and Return, loss of focus or OK move it back. ask runs the dialog modally and returns the
 * label's text with the style, or nothing on cancel; m_style and the text stay for the next call.
 */
#include "tools/text_designer_dialog.h"

#include "catalogue/conversions.h"
#include "error.h"
#include "tools/color_grid.h"
#include "widgets/error_box.h"
#include "widgets/fonts.h"
#include "widgets/text_render.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>

namespace cpx {

namespace {

const char* const defaultText = "Chromaplex";

QColor qColorOf(Rgb color) { return QColor(redOf(color), greenOf(color), blueOf(color)); }

void colorText(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Window, Qt::black);
    widget->setPalette(palette);
}

// The installed families, each once. The database names a family that more than one foundry
// makes once per foundry ("C059 [UKWN]", "C059 [urw]"); the plain name finds either.
QStringList fontFamilies()
{
    QStringList families;
    for (const QString& family : QFontDatabase::families())
        families.append(family.endsWith(']') ? family.section(" [", 0, 0) : family);
    families.removeDuplicates();
    return families;
}

QLabel* makeCaption(QWidget* parent, const QString& text, QRect place)
{
    auto* label = new QLabel(text, parent);
    label->setGeometry(place);
    colorText(label, Qt::red);
    return label;
}

// A little palette for the custom colour button.
QIcon paletteIcon()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    const QColor colors[] = {Qt::red, Qt::yellow, Qt::green, Qt::cyan, Qt::blue, Qt::magenta};
    for (int i = 0; i < 6; ++i)
        painter.fillRect(1 + (i % 3) * 5, 3 + (i / 3) * 5, 4, 4, colors[i]);
    painter.setPen(Qt::black);
    painter.drawRect(0, 2, 15, 11);
    return QIcon(pixmap);
}

} // namespace

TextDesignerDialog::TextDesignerDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName("fText");
    setWindowTitle("Text Designer");
    setFont(standardFont());
    setFixedSize(313, 172);
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);

    const QColor windowText = QApplication::palette().color(QPalette::WindowText);
    // The text colour starts as the application's window-text colour.
    m_style.color = makeRgb(windowText.red(), windowText.green(), windowText.blue());

    makeCaption(this, "Font Name", {8, 4, 100, 14});
    m_cbFontName = new QComboBox(this);
    m_cbFontName->setObjectName("cbFontName");
    m_cbFontName->setEditable(true);
    // Typed names are not added to the list, but the edit text still reaches fontNameChanged.
    m_cbFontName->setInsertPolicy(QComboBox::NoInsert);
    m_cbFontName->setGeometry(8, 19, 145, 22);
    QStringList families = fontFamilies();
    families.append("Default");
    // Default is sorted in with the families, and case is ignored.
    std::sort(families.begin(), families.end(), [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    m_cbFontName->addItems(families);
    // This is set after the items, so the combo shows the style's font rather than the first
    // family.
    m_cbFontName->setEditText(QString::fromStdString(m_style.fontName));

    makeCaption(this, "Font Size", {160, 4, 60, 14});
    m_cbFontSize = new QComboBox(this);
    m_cbFontSize->setObjectName("cbFontSize");
    m_cbFontSize->setEditable(true);
    m_cbFontSize->setInsertPolicy(QComboBox::NoInsert);
    m_cbFontSize->setGeometry(160, 19, 52, 22);
    for (int size : {2, 4, 6, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30, 32, 34, 36, 38, 40, 44, 48, 52, 56})
        m_cbFontSize->addItem(QString::number(size));
    // These are the sizes offered; any other number may be typed.
    m_cbFontSize->setEditText(QString::number(m_style.pointSize));

    m_cBold = new QCheckBox("Bold", this);
    m_cBold->setObjectName("cBold");
    m_cBold->setGeometry(224, 6, 81, 17);
    colorText(m_cBold, Qt::red);
    m_cItal = new QCheckBox("Italic", this);
    m_cItal->setObjectName("cItal");
    m_cItal->setGeometry(224, 25, 81, 17);
    colorText(m_cItal, Qt::red);

    m_bevel = new QFrame(this);
    m_bevel->setObjectName("Bevel1");
    m_bevel->setGeometry(8, 48, 201, 66);
    m_bevel->setFrameShape(QFrame::Panel);
    m_bevel->setFrameShadow(QFrame::Sunken);
    m_lText = new QLabel(defaultText, this);
    m_lText->setObjectName("lText");
    m_lText->setGeometry(10, 50, 197, 62);
    m_lText->setAlignment(Qt::AlignCenter);
    m_lText->setAutoFillBackground(true);
    // The label's mouse releases reach eventFilter, which starts editing.
    m_lText->installEventFilter(this);
    m_eText = new QLineEdit(defaultText, this);
    m_eText->setObjectName("eText");
    m_eText->setFrame(false);
    m_eText->setGeometry(10, 70, 197, 22);
    m_eText->setAlignment(Qt::AlignCenter);
    // The edit lies over the label's middle and stays hidden until the label is clicked.
    m_eText->hide();
    m_eText->installEventFilter(this);

    m_colorGrid = new ColorGrid(this);
    m_colorGrid->setObjectName("ColorGrid1");
    m_colorGrid->setGeometry(224, 48, 80, 80);
    m_cCust = new QCheckBox("Use Custom Color", this);
    m_cCust->setObjectName("cCust");
    m_cCust->setGeometry(8, 120, 120, 17);
    colorText(m_cCust, Qt::red);
    m_bCust = new QToolButton(this);
    m_bCust->setObjectName("bCust");
    m_bCust->setAutoRaise(true);
    m_bCust->setIcon(paletteIcon());
    m_bCust->setGeometry(132, 116, 25, 25);
    // It is enabled only once Use Custom Color is ticked, through customToggled.
    m_bCust->setEnabled(false);

    m_bOK = new QPushButton("OK", this);
    m_bOK->setObjectName("bOK");
    m_bOK->setGeometry(150, 140, 75, 25);
    m_bOK->setAutoDefault(false);
    m_bCancel = new QPushButton("Cancel", this);
    m_bCancel->setObjectName("bCancel");
    m_bCancel->setGeometry(230, 140, 75, 25);
    m_bCancel->setAutoDefault(false);

    m_colorDialog = new QColorDialog(this);
    m_colorDialog->setObjectName("ColorDialog1");

    // The preview takes the starting style before any handler is connected, so the setters above
    // fire no handler of this dialog.
    showStyle();

    connect(m_cbFontName, &QComboBox::editTextChanged, this, &TextDesignerDialog::fontNameChanged);
    connect(m_cbFontSize, &QComboBox::editTextChanged, this, &TextDesignerDialog::fontSizeChanged);
    connect(m_cBold, &QCheckBox::toggled, this, [this](bool on) {
        m_style.bold = on;
        showStyle();
    });
    connect(m_cItal, &QCheckBox::toggled, this, [this](bool on) {
        m_style.italic = on;
        showStyle();
    });
    connect(m_colorGrid, &ColorGrid::changed, this, &TextDesignerDialog::colorChosen);
    connect(m_cCust, &QCheckBox::toggled, this, &TextDesignerDialog::customToggled);
    connect(m_bCust, &QToolButton::clicked, this, &TextDesignerDialog::customClicked);
    connect(m_bOK, &QPushButton::clicked, this, &TextDesignerDialog::accept);
    connect(m_bCancel, &QPushButton::clicked, this, &TextDesignerDialog::reject);
}

std::optional<TextDesign> TextDesignerDialog::ask()
{
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    // An emptied text falls back to the default before the design is taken.
    if (m_lText->text().isEmpty())
        m_lText->setText(defaultText);
    return design();
}

TextDesign TextDesignerDialog::design() const
{
    // The design is the label's text; the edit's text counts only after endEditing copies it back.
    return {m_lText->text().toStdString(), m_style};
}

void TextDesignerDialog::accept()
{
    // OK pressed from the keyboard leaves the edit open; its text still counts.
    if (m_eText->isVisible())
        endEditing();
    QDialog::accept();
}

void TextDesignerDialog::fontNameChanged(const QString& text)
{
    m_style.fontName = text.toStdString();
    showStyle();
}

void TextDesignerDialog::fontSizeChanged(const QString& text)
{
    try {
        // A size that integerFromText rejects shows an error box and leaves the size and the
        // preview as they were; this runs on every edit of the field.
        m_style.pointSize = integerFromText(text.toStdString());
    } catch (const Error& error) {
        showErrorBox(this, QString::fromStdString(error.what()));
        return;
    }
    showStyle();
}

void TextDesignerDialog::colorChosen(Rgb color)
{
    // A grid click replaces any custom colour chosen before.
    m_style.color = color;
    showStyle();
}

void TextDesignerDialog::customToggled()
{
    // Both are flipped rather than set from the box. Since the button starts disabled and the grid
    // shown, a ticked box means the palette button is usable and the grid is hidden.
    m_bCust->setEnabled(!m_bCust->isEnabled());
    m_colorGrid->setVisible(m_colorGrid->isHidden());
}

void TextDesignerDialog::customClicked()
{
    m_colorDialog->setCurrentColor(qColorOf(m_style.color));
    // Cancelling the colour dialog keeps the colour; the preview is redone either way.
    if (m_colorDialog->exec() == QDialog::Accepted) {
        const QColor chosen = m_colorDialog->selectedColor();
        m_style.color = makeRgb(chosen.red(), chosen.green(), chosen.blue());
    }
    showStyle();
}

// The preview shows the text's font, on black for white text and on white otherwise.
void TextDesignerDialog::showStyle()
{
    m_lText->setFont(textFont(m_style));
    QPalette palette = m_lText->palette();
    palette.setColor(QPalette::WindowText, qColorOf(m_style.color));
    // White text would vanish on white, so it gets a black ground.
    palette.setColor(QPalette::Window, m_style.color == colors::white ? Qt::black : Qt::white);
    m_lText->setPalette(palette);
}

void TextDesignerDialog::textClicked()
{
    if (m_eText->isVisible()) {
        // A click on the label while editing moves the focus to OK; the edit's loss of focus then
        // ends editing in eventFilter.
        m_bOK->setFocus();
        return;
    }
    m_eText->setText(m_lText->text());
    // The label is cleared so its text does not show around the edit.
    m_lText->clear();
    m_eText->selectAll();
    m_eText->show();
    m_eText->setFocus();
}

void TextDesignerDialog::endEditing()
{
    // The edit's text, even when empty, becomes the label's; ask later replaces an empty one.
    m_lText->setText(m_eText->text());
    m_eText->hide();
}

bool TextDesignerDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_lText && event->type() == QEvent::MouseButtonRelease) {
        textClicked();
        return true;
    }
    if (watched == m_eText) {
        // A loss of focus ends editing only while the edit is shown.
        if (event->type() == QEvent::FocusOut && !m_eText->isHidden()) {
            endEditing();
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                endEditing();
                // Return and Enter end editing and are consumed, so they go no further to the
                // dialog.
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace cpx
