/*
 * Implements the editor's Host on Qt: prompts are modal dialogs parented to the window given at
 * construction, clipboard calls go through QApplication's clipboard, and text measuring and
 * drawing are handed to the text-rendering helpers. The picture size, gradient, transparent paste,
 * map texture, selection and text dialogs are std::function members filled in by their owners.
 * Each of those methods falls back to a refusal (nullopt, false or Cancel) while its function is
 * empty, so the host can be used before they are wired.
 */
#include "app/qt_host.h"

#include "widgets/clipboard_picture.h"
#include "widgets/error_box.h"
#include "widgets/picture_file_dialog.h"
#include "widgets/qt_bitmap.h"
#include "widgets/text_render.h"

#include "error.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>

namespace cpx {

// Calls must pair: each true pushes a wait cursor onto Qt's override stack and each false pops the
// top one, so an unmatched false removes a cursor someone else set.
void QtHost::setBusy(bool busy)
{
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

SaveAnswer QtHost::askToSave()
{
    QMessageBox box(QMessageBox::NoIcon, "SAVE?", "Would You Like To Save Your Image?", QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                    m_window);
    box.setObjectName("SavePrompt");
    // Escape or closing the box lands in the default branch, so anything but Yes or No counts as
    // Cancel.
    switch (box.exec()) {
    case QMessageBox::Yes: return SaveAnswer::Yes;
    case QMessageBox::No: return SaveAnswer::No;
    default: return SaveAnswer::Cancel;
    }
}

std::optional<std::string> QtHost::chooseFileToOpen()
{
    std::optional<QString> path = choosePictureFile(m_window, PictureDialogKind::Open);
    // The QString path is converted with toStdString, which gives UTF-8.
    return path ? std::optional<std::string>(path->toStdString()) : std::nullopt;
}

std::optional<std::string> QtHost::chooseFileToSave()
{
    std::optional<QString> path = choosePictureFile(m_window, PictureDialogKind::Save);
    return path ? std::optional<std::string>(path->toStdString()) : std::nullopt;
}

std::optional<std::string> QtHost::chooseRecipeFileToSave()
{
    QFileDialog dialog(m_window, "Export Recipe");
    dialog.setObjectName("SaveRecipeDialog1");
    // Qt's own dialog is used rather than the platform's, so its object name and layout are the
    // same everywhere.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter("Recipes (*.txt);;All Files (*)");
    // A typed name without a suffix gets ".txt" appended.
    dialog.setDefaultSuffix("txt");
    // An accepted dialog with no selected file is treated the same as a cancel.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first().toStdString();
}

std::optional<Rgb> QtHost::chooseColor(Rgb initial)
{
    QColorDialog dialog(toQColor(initial), m_window);
    dialog.setObjectName("ColorDialog1");
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return fromQColor(dialog.selectedColor());
}

std::optional<Size> QtHost::askPictureSize(Size current)
{
    if (!pictureSizeDialog)
        return std::nullopt;
    return pictureSizeDialog(current);
}

bool QtHost::designGradient(GradientRenderer& gradient, Size pictureSize)
{
    // With no designer supplied the gradient is reported as not designed and is left as it was.
    return gradientDesigner ? gradientDesigner(gradient, pictureSize) : false;
}

bool QtHost::askTransparentPaste(TransparentPasteOptions& options, Rgb cornerColor, Rgb penColor)
{
    return transparentPasteDialog && transparentPasteDialog(options, cornerColor, penColor);
}

bool QtHost::askMapTexture(TextureDialog& dialog)
{
    return mapTextureDialog && mapTextureDialog(dialog);
}

bool QtHost::confirm(const std::string& text)
{
    QMessageBox box(QMessageBox::Warning, applicationTitle, QString::fromStdString(text), QMessageBox::Ok | QMessageBox::Cancel, m_window);
    box.setObjectName("ConfirmBox");
    return box.exec() == QMessageBox::Ok;
}

void QtHost::showMessage(const std::string& text)
{
    QMessageBox box(QMessageBox::NoIcon, applicationTitle, QString::fromStdString(text), QMessageBox::Ok, m_window);
    box.setObjectName("MessageBox");
    box.exec();
}

void QtHost::showError(const std::string& message)
{
    showErrorBox(m_window, QString::fromStdString(message));
}

bool QtHost::clipboardHasPicture()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    // mimeData can be null, for example when no program owns the clipboard, and that counts as no
    // picture.
    return data && data->hasImage();
}

std::optional<Bitmap> QtHost::clipboardPicture()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data)
        return std::nullopt;
    return pictureFromMimeData(*data);
}

void QtHost::setClipboardPicture(const Bitmap& picture)
{
    // copy() hands the clipboard a QImage with its own pixel data rather than the view imageView
    // returns.
    QApplication::clipboard()->setImage(imageView(picture).copy());
}

void QtHost::setClipboardText(const std::string& text)
{
    QApplication::clipboard()->setText(QString::fromStdString(text));
}

SelectionAction QtHost::askSelectionAction()
{
    return selectionDialog ? selectionDialog() : SelectionAction::Cancel;
}

std::optional<TextDesign> QtHost::designText()
{
    return textDesigner ? textDesigner() : std::nullopt;
}

Size QtHost::textExtent(const TextStyle& style, const std::string& text)
{
    return textExtentOf(style, text);
}

void QtHost::drawText(Bitmap& target, int x, int y, const TextStyle& style, const std::string& text)
{
    drawTextOn(target, x, y, style, text);
}

std::string QtHost::textFamily(const TextStyle& style)
{
    return textFamilyOf(style);
}

} // namespace cpx
