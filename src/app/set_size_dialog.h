#pragma once

#include "catalogue/host.h"

#include <QDialog>
#include <QString>

#include <optional>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace cpx {

// The Set Size dialog of the two resize effects. It lives as long as the main window and
// remembers its radio choice, its edit texts and the chosen size between uses.
class SetSizeDialog : public QDialog {
    Q_OBJECT
public:
    enum Item { Size640x480, Size800x600, Size1024x768, Custom };

    explicit SetSizeDialog(QWidget* parent = nullptr);

    // Shows the dialog modally for a picture of `shownSize`; the chosen size after OK.
    std::optional<Size> ask(Size shownSize);

    int newWidth() const { return m_newWidth; }
    int newHeight() const { return m_newHeight; }
    int itemIndex() const;
    void setItemIndex(int index);

    // The handlers, public so that tests can run them the way the widgets do.
    void rgSizerClick();
    // Entering either edit.
    void meHeightEnter();
    bool meWidthExit();
    bool meHeightExit();
    void btnOKClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Refused input: the error box, which tests replace.
    virtual void reportInputError(const QString& message);

private:
    bool leaveEdit(QLineEdit* edit, int& value);
    void showValue(QLineEdit* edit, int value);
    QString& acceptedText(QLineEdit* edit);
    void formShow();

    QGroupBox* m_rgSizer;
    QButtonGroup* m_items;
    QLabel* m_label1;
    QLabel* m_label2;
    QLineEdit* m_meWidth;
    QLineEdit* m_meHeight;
    QPushButton* m_btnOK;
    QPushButton* m_btnCancel;

    Size m_shownSize;
    int m_newWidth = 0;
    int m_newHeight = 0;
    bool m_sizerFirstShow = true;
    // What Escape brings back into a changed edit: the text last shown or taken.
    QString m_widthAccepted;
    QString m_heightAccepted;
};

} // namespace cpx
