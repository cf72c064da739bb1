#pragma once

#include "chroma_fade.h"

#include <QDialog>
#include <QLabel>

namespace cpx {

class FadeLabel;

// A label that says when it is clicked (the credits' links).
class LinkLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// The black credits panel with its single border and the lowered outer and raised inner bevels.
class CreditsPanel : public QWidget {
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
class AboutWindow : public QDialog {
    Q_OBJECT
public:
    explicit AboutWindow(QWidget* parent = nullptr);

    ChromaFade* hf2() const { return m_hf2; }
    ChromaFade* chromaFade1() const { return m_chromaFade1; }
    QWidget* panel1() const { return m_panel1; }
    FadeLabel* label2() const { return m_label2; }

    // How the window waits (its own one-second pause and both fades' pauses and frame pacing);
    // tests pass one that records instead of sleeping.
    void setPause(ChromaFade::Pause pause);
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

    ChromaFade* m_hf2;
    ChromaFade* m_chromaFade1;
    CreditsPanel* m_panel1;
    FadeLabel* m_label2;
    ChromaFade::Pause m_pause;
};

} // namespace cpx
