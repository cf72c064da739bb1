#include "app/qt_host.h"

#include "app/error_box.h"
#include "app/qt_bitmap.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>

namespace cpx {

namespace {

const char* const openFilter = "BMP,JPG(*.bmp,*.jpg) (*.jpg *.bmp);;JPEG Image File (*.jpg) (*.jpg);;Bitmaps (*.bmp) (*.bmp)";
const char* const saveFilter = "JPG,BMP(*.jpg,*.bmp) (*.jpg *.bmp);;JPEG Image File (*.jpg) (*.jpg);;Bitmaps (*.bmp) (*.bmp)";

} // namespace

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
    switch (box.exec()) {
    case QMessageBox::Yes: return SaveAnswer::Yes;
    case QMessageBox::No: return SaveAnswer::No;
    default: return SaveAnswer::Cancel;
    }
}

std::optional<std::string> QtHost::chooseFileToOpen()
{
    QFileDialog dialog(m_window);
    dialog.setObjectName("OpenPictureDialog1");
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(openFilter);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first().toStdString();
}

std::optional<std::string> QtHost::chooseFileToSave()
{
    QFileDialog dialog(m_window, "Save File As...");
    dialog.setObjectName("SavePictureDialog1");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(saveFilter);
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

} // namespace cpx
