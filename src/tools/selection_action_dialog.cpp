/*
 * A fixed-size black dialog with four buttons. Each button ends exec with its SelectionAction as
 * the result code, and ask turns that code back into the enum.
 */
#include "tools/selection_action_dialog.h"

#include "widgets/fonts.h"

#include <QPushButton>

namespace cpx {

SelectionActionDialog::SelectionActionDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName("fSelect");
    setWindowTitle("Selection Action");
    setFont(standardFont());
    setFixedSize(322, 84);
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);

    addButton("bCopy2", "Copy to Clipboard", {8, 8, 97, 25}, SelectionAction::CopyToClipboard);
    addButton("bCopyBufr2", "Copy to Buffer", {112, 8, 97, 25}, SelectionAction::CopyToBuffer);
    addButton("bCrop2", "Crop to Selection", {216, 8, 97, 25}, SelectionAction::Crop);
    addButton("bCancel2", "Cancel", {120, 48, 81, 25}, SelectionAction::Cancel);
}

QPushButton* SelectionActionDialog::addButton(const char* name, const QString& caption, QRect place, SelectionAction result)
{
    auto* button = new QPushButton(caption, this);
    button->setObjectName(name);
    button->setGeometry(place);
    // Without auto-default, Return does not press whichever button has the focus.
    button->setAutoDefault(false);
    // done closes the dialog and makes exec return the action's value.
    connect(button, &QPushButton::clicked, this, [this, result] { done(static_cast<int>(result)); });
    return button;
}

SelectionAction SelectionActionDialog::ask()
{
    // exec blocks until a button or the close box ends the dialog.
    switch (exec()) {
    case static_cast<int>(SelectionAction::CopyToClipboard): return SelectionAction::CopyToClipboard;
    case static_cast<int>(SelectionAction::Crop): return SelectionAction::Crop;
    case static_cast<int>(SelectionAction::CopyToBuffer): return SelectionAction::CopyToBuffer;
    // Any other code, such as the one the close box leaves, counts as Cancel.
    default: return SelectionAction::Cancel;
    }
}

} // namespace cpx
