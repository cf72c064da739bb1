#pragma once

#include "catalogue/host.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QColorDialog;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace cpx {

class ColorGrid;

// The Text Designer: the text, its font, size, styles and colour, with a preview label that
// is also where the text is edited. Everything chosen stays for the next use.
class TextDesignerDialog : public QDialog {
    Q_OBJECT
public:
    explicit TextDesignerDialog(QWidget* parent = nullptr);

    // Shows the dialog; the design on OK.
    std::optional<TextDesign> ask();
    TextDesign design() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void accept() override;

private:
    void fontNameChanged(const QString& text);
    void fontSizeChanged(const QString& text);
    void colorChosen(Rgb color);
    void customToggled();
    void customClicked();
    void textClicked();
    void endEditing();
    void showStyle();

    TextStyle m_style;

    QComboBox* m_cbFontName = nullptr;
    QComboBox* m_cbFontSize = nullptr;
    QCheckBox* m_cBold = nullptr;
    QCheckBox* m_cItal = nullptr;
    QFrame* m_bevel = nullptr;
    QLabel* m_lText = nullptr;
    QLineEdit* m_eText = nullptr;
    ColorGrid* m_colorGrid = nullptr;
    QCheckBox* m_cCust = nullptr;
    QToolButton* m_bCust = nullptr;
    QPushButton* m_bOK = nullptr;
    QPushButton* m_bCancel = nullptr;
    QColorDialog* m_colorDialog = nullptr;
};

} // namespace cpx
