#include "widgets/error_box.h"

#include "error.h"

#include <QMessageBox>

namespace cpx {

void showErrorBox(QWidget* parent, const QString& message, const QString& details)
{
    QMessageBox box(QMessageBox::Critical, applicationTitle, QString::fromStdString(withFullStop(message.toStdString())), QMessageBox::Ok, parent);
    box.setObjectName("ErrorBox");
    box.setDetailedText(details);
    // Enter closes the box, even with the details button before OK.
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
}

} // namespace cpx
