#pragma once

#include "catalogue/host.h"

#include <QDialog>

class QColorDialog;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace cpx {

class GradientRenderer;
class ChromaGradient;

// The Gradient Designer: the size, style, angle and colours of a gradient, shown live at its
// full size from (8, 80). Nothing scales it to fit; a gradient larger than the dialog is cut
// off at the edge, and maximising shows more of it. OK confirms; closing the dialog any
// other way cancels.
class GradientDesignerDialog : public QDialog {
    Q_OBJECT
public:
    explicit GradientDesignerDialog(QWidget* parent = nullptr);

    // Design1Click's dialog: hGrad shows and edits `gradient`, whose size is already the
    // picture's; the size fields are loaded with the picture's size and the dialog runs
    // modally. True when closed with OK.
    bool design(GradientRenderer& gradient, Size pictureSize);

    ChromaGradient* hGrad() const { return m_hGrad; }

private:
    void meWideChange();
    void meHighChange();
    void meAngleChange();
    void cbStyleChange();
    void bFromClClick();
    void bClToClick();
    void bOkClick();

    void showStyleAndAngleOf(const GradientRenderer& gradient);
    // Runs a field handler; a text that is not a whole number shows the error box.
    template <typename Handler>
    void fromField(QLineEdit* field, Handler handler);

    QLabel* m_label1 = nullptr;
    QLabel* m_label2 = nullptr;
    QLabel* m_label3 = nullptr;
    QLabel* m_label4 = nullptr;
    QLineEdit* m_meWide = nullptr;
    QLineEdit* m_meHigh = nullptr;
    QComboBox* m_cbStyle = nullptr;
    QLineEdit* m_meAngle = nullptr;
    QPushButton* m_bFromCl = nullptr;
    QPushButton* m_bClTo = nullptr;
    QPushButton* m_bOK = nullptr;
    ChromaGradient* m_hGrad = nullptr;
    QColorDialog* m_cDlg = nullptr;
};

} // namespace cpx
