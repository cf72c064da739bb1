#include "widgets/error_box.h"

#include "error.h"

#include <QMessageBox>

namespace cpx {

void showErrorBox(QWidget* parent, const QString& message)
{
    QMessageBox box(QMessageBox::Critical, applicationTitle, QString::fromStdString(withFullStop(message.toStdString())), QMessageBox::Ok, parent);
    box.setObjectName("ErrorBox");
    box.exec();
}

} // namespace cpx
