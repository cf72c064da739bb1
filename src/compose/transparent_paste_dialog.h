#pragma once

#include "catalogue/compose_state.h"

#include <QDialog>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace cpx {

// Transparent Paste Options: which colour the transparent paste leaves out, and whether the
// clipboard picture is stretched to the picture first. It works on the editor's settings, so
// what the user checks stays for the next paste, confirmed or not.
class TransparentPasteDialog : public QDialog {
    Q_OBJECT
public:
    explicit TransparentPasteDialog(QWidget* parent = nullptr);

    // Shows the dialog modally on `options`; true for OK.
    bool execOn(TransparentPasteOptions& options, Rgb cornerColor, Rgb penColor);

    // The swatch's colour: the one the paste will leave out.
    Rgb swatchColor() const { return m_swatchColor; }

private:
    void choose(TransparentChoice choice);
    void shape1MouseDown();
    void paintSwatch(Rgb color);

    TransparentPasteOptions* m_options = nullptr;
    Rgb m_cornerColor = colors::black;
    Rgb m_penColor = colors::black;
    Rgb m_swatchColor = colors::white;

    QGroupBox* m_groupBox1 = nullptr;
    QRadioButton* m_rbNorm = nullptr;
    QRadioButton* m_rbPen = nullptr;
    QRadioButton* m_rbCustom = nullptr;
    QFrame* m_shape1 = nullptr;
    QLabel* m_lblTrans = nullptr;
    QCheckBox* m_cbReSize = nullptr;
    QPushButton* m_btnOK = nullptr;
    QPushButton* m_btnCancel = nullptr;
};

} // namespace cpx
