#pragma once

#include "editor/panel_model.h"
#include "widgets/up_down.h"

#include <QFrame>

class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace cpx {

// The parameter panel pnlInput: it shows a PanelModel and writes what the user types back
// into it, so Execute reads exactly the texts on screen.
class EffectPanel : public QFrame {
    Q_OBJECT
public:
    explicit EffectPanel(PanelModel& model, QWidget* parent = nullptr);

    // Shows the model's texts, captions, ticks and visibility.
    void refresh();

    // The fields' rows, then one for Preview and one for a random effect's seed.
    static constexpr int rowHeight = 21;
    static constexpr int previewRowTop = 107;
    static constexpr int seedRowTop = previewRowTop + rowHeight;
    static constexpr int height = seedRowTop + rowHeight;

signals:
    void usePeaksClicked(bool checked);
    // A field's or the seed's text was typed.
    void valuesEdited();
    void previewToggled(bool checked);
    void defaultClicked();
    void scrollUpDown(cpx::UpDown::Button button);
    void scrollLeftRight(cpx::UpDown::Button button);

private:
    QLineEdit* makeEdit(const char* name, QRect place, PanelEdit& edit);
    QLabel* makeLabel(const char* name, QPoint place, const QColor& color);

    PanelModel& m_model;
    QLineEdit* m_amtMain;
    QLineEdit* m_amtSecond;
    QLineEdit* m_peaks2;
    QLineEdit* m_height2;
    QLabel* m_lblMain;
    QLabel* m_lblSecond;
    QLabel* m_lblPeaks2;
    QLabel* m_lblHeight2;
    QLabel* m_lblBtn;
    QLabel* m_lblHelp;
    QCheckBox* m_wrap;
    QCheckBox* m_peaks;
    UpDown* m_udUD;
    UpDown* m_udLR;
    QToolButton* m_default;
    QLineEdit* m_seed;
    QLabel* m_lblSeed;
    QCheckBox* m_preview;
};

} // namespace cpx
