#pragma once

#include "catalogue/host.h"

#include <QDialog>

class QPushButton;

namespace cpx {

// The Selection Action dialog: what to do with a selected rectangle. Each button closes it
// with its result code; the close box cancels.
class SelectionActionDialog : public QDialog {
    Q_OBJECT
public:
    explicit SelectionActionDialog(QWidget* parent = nullptr);

    SelectionAction ask();

private:
    QPushButton* addButton(const char* name, const QString& caption, QRect place, SelectionAction result);
};

} // namespace cpx
