/*
 * Shows the modal critical error box. Both public overloads pass through showBox(). The Error
 * overload adds the error's details and its file name, decoded from the file-system encoding, as
 * the informative text.
 */
#include "widgets/error_box.h"

#include "error.h"

#include <QFile>
#include <QMessageBox>

namespace cpx {

namespace {

void showBox(QWidget* parent, const QString& message, const QString& details, const QString& file)
{
    // The message makes a round trip through std::string so that withFullStop() can add the
    // closing full stop.
    QMessageBox box(QMessageBox::Critical, applicationTitle, QString::fromStdString(withFullStop(message.toStdString())), QMessageBox::Ok, parent);
    box.setObjectName("ErrorBox");
    box.setInformativeText(file);
    box.setDetailedText(details);
    // Enter closes the box, even with the details button before OK.
    box.setDefaultButton(QMessageBox::Ok);
    // exec() blocks until the user closes the box.
    box.exec();
}

} // namespace

void showErrorBox(QWidget* parent, const QString& message, const QString& details)
{
    showBox(parent, message, details, {});
}

void showErrorBox(QWidget* parent, const Error& error)
{
    showBox(parent, QString::fromStdString(error.what()), QString::fromStdString(error.details()), QFile::decodeName(error.file().c_str()));
}

} // namespace cpx
