#pragma once

#include "chroma_fade.h"

#include <QDialog>
#include <QLabel>

namespace cpx {

class TFadeLabel;

// A label that says when it is clicked (the credits' links).
class TLinkLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// The black credits panel with its single border and the lowered outer and raised inner bevels.
class TCreditsPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int borderWidth = 1;
    static constexpr int bevelWidth = 3;
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The About window: two picture fades, one after the other, then the credits over them. Every
// showing replays the sequence; it runs inside the event that starts it, so the window takes no
// input until the credits are up.
class TfAbout : public QDialog {
    Q_OBJECT
public:
    explicit TfAbout(QWidget* parent = nullptr);

    TChromaFade* hf2() const { return m_hf2; }
    TChromaFade* chromaFade1() const { return m_chromaFade1; }
    QWidget* panel1() const { return m_panel1; }
    TFadeLabel* label2() const { return m_label2; }

    // How the window waits (its own one-second pause and both fades' pauses and frame pacing);
    // tests pass one that records instead of sleeping.
    void setPause(TChromaFade::Pause pause);
    void setFrameInterval(int milliseconds);

    static constexpr int startMessage = 0x0405 - 0x0400; // offset from QEvent::User

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void customEvent(QEvent* event) override;

private:
    void FormShow();
    void FormHide();
    void startSequence();
    void hf2End();
    void ChromaFade1End();
    void wait(int milliseconds);
    void openWebPage();
    void openMail();

    TChromaFade* m_hf2;
    TChromaFade* m_chromaFade1;
    TCreditsPanel* m_panel1;
    TFadeLabel* m_label2;
    TChromaFade::Pause m_pause;
};

} // namespace cpx
