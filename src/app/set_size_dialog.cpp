/*
 * Lets the user pick a new picture size from three presets or from custom width and height edits.
 * ask stores the picture's current size and runs the dialog modally; each non-spontaneous show
 * resets the radio choice to Custom and, on the first show only, fills the edits from that size.
 * Checking a radio button writes its size into m_newWidth, m_newHeight and the edits. An event
 * filter on the two edits switches to Custom on entry, checks the text on leaving and restores the
 * last accepted text on Escape; OK checks both edits and the size again before accepting.
 */
#include "app/set_size_dialog.h"

#include "catalogue/conversions.h"
#include "effects/size.h"
#include "error.h"
#include "widgets/error_box.h"
#include "widgets/fonts.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

#include <algorithm>

namespace cpx {

namespace {

// Shown when an edit's text does not satisfy its input mask.
const char* const invalidInputMessage = "Invalid input value.  Use escape key to abandon changes";

// One required digit, then optional ones: four places, or more when a picture side needs them,
// so that the edits always show the real size.
QString maskFor(int value)
{
    // For example 0 gives four places, "9000;_" (one required digit, three optional, blanks shown
    // as '_'), and 12345 gives five, "90000;_".
    const int digits = std::max(4, static_cast<int>(QString::number(value).size()));
    return "9" + QString(digits - 1, QChar('0')) + ";_";
}

// The edit's text as the conversion sees it: blank places are spaces, so a blank between
// digits makes it fail instead of being skipped.
QString valueText(const QLineEdit* edit)
{
    // For example "80__" becomes "80" once the trailing blanks are trimmed.
    return edit->displayText().replace(QChar('_'), QChar(' ')).trimmed();
}

void setTextColor(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

} // namespace

// CustomizeWindowHint with only the title hint leaves a title bar without a close button, so the
// dialog closes through OK, Cancel or Escape.
SetSizeDialog::SetSizeDialog(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName("frmSizer");
    setWindowTitle("Set Size");
    setFont(standardFont());
    setFixedSize(162, 231);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);

    m_rgSizer = new QGroupBox("Select Size", this);
    m_rgSizer->setObjectName("rgSizer");
    m_rgSizer->setGeometry(8, 8, 146, 108);
    QPalette red = m_rgSizer->palette();
    red.setColor(QPalette::Window, Qt::red);
    red.setColor(QPalette::WindowText, Qt::black);
    m_rgSizer->setPalette(red);
    m_rgSizer->setAutoFillBackground(true);
    m_items = new QButtonGroup(this);
    const char* const captions[] = {"640 X 480", "800 X 600", "1024 X 768", "Custom..."};
    for (int i = 0; i < 4; ++i) {
        auto* item = new QRadioButton(captions[i], m_rgSizer);
        item->setObjectName(QString("rgSizerItem%1").arg(i));
        item->setGeometry(10, 22 + 21 * i, 128, 20);
        m_items->addButton(item, i);
    }
    // Set before the idToggled connection below, so this first check runs no handler.
    setItemIndex(Custom);

    m_label1 = new QLabel("Width", this);
    m_label1->setObjectName("Label1");
    m_label1->setGeometry(12, 128, 44, 21);
    m_meWidth = new QLineEdit(this);
    m_meWidth->setObjectName("meWidth");
    m_meWidth->setGeometry(62, 128, 64, 21);
    m_label2 = new QLabel("Height", this);
    m_label2->setObjectName("Label2");
    m_label2->setGeometry(12, 158, 44, 21);
    m_meHeight = new QLineEdit(this);
    m_meHeight->setObjectName("meHeight");
    m_meHeight->setGeometry(62, 158, 64, 21);
    for (QLabel* label : {m_label1, m_label2})
        setTextColor(label, Qt::white);
    for (QLineEdit* edit : {m_meWidth, m_meHeight}) {
        edit->setInputMask(maskFor(0));
        // Routes the edits' focus and key events through eventFilter.
        edit->installEventFilter(this);
    }

    m_btnOK = new QPushButton("OK", this);
    m_btnOK->setObjectName("btnOK");
    m_btnOK->setGeometry(8, 196, 70, 25);
    // As the default button, OK is pressed by Enter typed in either edit.
    m_btnOK->setDefault(true);
    m_btnCancel = new QPushButton("Cancel", this);
    m_btnCancel->setObjectName("btnCancel");
    m_btnCancel->setGeometry(84, 196, 70, 25);

    // idToggled fires for the button being unchecked too; only the newly checked one runs the
    // handler, so one click gives one call.
    connect(m_items, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            rgSizerClick();
    });
    connect(m_btnOK, &QPushButton::clicked, this, &SetSizeDialog::btnOKClick);
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

std::optional<Size> SetSizeDialog::ask(Size shownSize)
{
    m_shownSize = shownSize;
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    return Size{m_newWidth, m_newHeight};
}

int SetSizeDialog::itemIndex() const
{
    return m_items->checkedId();
}

void SetSizeDialog::setItemIndex(int index)
{
    // An index with no button, such as -1, leaves the choice unchanged.
    if (QAbstractButton* item = m_items->button(index))
        item->setChecked(true);
}

void SetSizeDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, for example restoring the window; only the
    // show started by exec resets the dialog.
    if (!event->spontaneous())
        formShow();
}

void SetSizeDialog::formShow()
{
    // If a preset was left checked, this switch fires rgSizerClick, which writes the shown size
    // into the edits; if Custom is already checked no signal fires and the edits keep their text.
    setItemIndex(Custom);
    if (m_sizerFirstShow) {
        showValue(m_meWidth, m_shownSize.width);
        showValue(m_meHeight, m_shownSize.height);
        // Read back through the edits so the stored numbers match exactly what the edits display.
        m_newWidth = integerFromText(valueText(m_meWidth).toStdString());
        m_newHeight = integerFromText(valueText(m_meHeight).toStdString());
        m_sizerFirstShow = false;
    }
    // Moves by the difference between the two centres, which centres the frame on the screen's
    // available area.
    if (QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - frameGeometry().center() + pos());
}

void SetSizeDialog::rgSizerClick()
{
    switch (itemIndex()) {
    case Size640x480:
        m_newWidth = 640;
        m_newHeight = 480;
        break;
    case Size800x600:
        m_newWidth = 800;
        m_newHeight = 600;
        break;
    case Size1024x768:
        m_newWidth = 1024;
        m_newHeight = 768;
        break;
    case Custom:
        m_newWidth = m_shownSize.width;
        m_newHeight = m_shownSize.height;
        break;
    // checkedId gives -1 when nothing is checked; values and edits are then left alone.
    default:
        return;
    }
    showValue(m_meWidth, m_newWidth);
    showValue(m_meHeight, m_newHeight);
}

void SetSizeDialog::meHeightEnter()
{
    // If a preset is checked, switching to Custom runs rgSizerClick, which puts the shown size
    // back into both edits.
    setItemIndex(Custom);
}

bool SetSizeDialog::meWidthExit()
{
    return leaveEdit(m_meWidth, m_newWidth);
}

bool SetSizeDialog::meHeightExit()
{
    return leaveEdit(m_meHeight, m_newHeight);
}

void SetSizeDialog::btnOKClick()
{
    // Width is checked first; if it fails, the height edit is not checked at all.
    if (!meWidthExit() || !meHeightExit())
        return;
    // A picture without pixels is not a state the editor can be in, so the dialog stays open.
    if (const char* problem = effects::pictureSizeProblem(m_newWidth, m_newHeight)) {
        // Picks the edit to blame: width 0 with height 5 gives the width edit, width 5 with height
        // 0 the height edit, both 0 the width edit.
        QLineEdit* edit = m_newWidth >= 1 && m_newHeight < 1 ? m_meHeight : m_meWidth;
        edit->setFocus();
        edit->selectAll();
        reportInputError(problem);
        return;
    }
    accept();
}

bool SetSizeDialog::leaveEdit(QLineEdit* edit, int& value)
{
    // Only text the user has changed is checked against the mask; text set through setText clears
    // the modified flag. An edit with its required first digit blank fails here.
    if (edit->isModified() && !edit->hasAcceptableInput()) {
        QApplication::beep();
        edit->setFocus();
        reportInputError(invalidInputMessage);
        return false;
    }
    try {
        // integerFromText throws Error on text it cannot read, such as "12 4"; value then keeps
        // its old number.
        value = integerFromText(valueText(edit).toStdString());
    } catch (const Error& error) {
        edit->setFocus();
        reportInputError(QString::fromStdString(error.what()));
        return false;
    }
    // Makes this text Escape's restore point and clears the modified flag, so a following Escape
    // no longer restores but reaches the dialog.
    acceptedText(edit) = edit->text();
    edit->setModified(false);
    return true;
}

QString& SetSizeDialog::acceptedText(QLineEdit* edit)
{
    // Any edit other than the width edit maps to the height text; only the two edits are passed
    // in.
    return edit == m_meWidth ? m_widthAccepted : m_heightAccepted;
}

void SetSizeDialog::showValue(QLineEdit* edit, int value)
{
    const QString mask = maskFor(value);
    // The mask is widened before setText, otherwise a value like 12000 would be cut to fit the
    // four places of "9000".
    if (edit->inputMask() != mask)
        edit->setInputMask(mask);
    edit->setText(QString::number(value));
    acceptedText(edit) = edit->text();
}

bool SetSizeDialog::eventFilter(QObject* watched, QEvent* event)
{
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (!edit || (edit != m_meWidth && edit != m_meHeight))
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn:
        meHeightEnter();
        break;
    case QEvent::FocusOut: {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Focus going to another window or to a popup does not count as leaving the edit.
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            break;
        // OK checks both edits itself, and Cancel abandons whatever they hold.
        QWidget* next = QApplication::focusWidget();
        if (next == m_btnOK || next == m_btnCancel)
            break;
        // The result is unused here: a failed check has already put the focus back on the edit and
        // reported the error.
        if (edit == m_meWidth)
            meWidthExit();
        else
            meHeightExit();
        break;
    }
    case QEvent::KeyPress:
        // Escape in an unchanged edit passes on to QDialog and closes the dialog; in a changed
        // edit it only restores the text, and setText clears the modified flag so a second Escape
        // closes.
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && edit->isModified()) {
            edit->setText(acceptedText(edit));
            return true;
        }
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void SetSizeDialog::reportInputError(const QString& message)
{
    showErrorBox(this, message);
}

} // namespace cpx
