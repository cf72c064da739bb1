#pragma once

#include <QFrame>
#include <QPoint>

class QMouseEvent;
class QTimer;

namespace cpx {

class Editor;
class PictureView;

// The floating paste of Edit > Paste > As Selection: a borderless panel on the main window
// holding the clipboard picture. A press grabs it and it follows the pointer until the button
// is released; the first movement over it after that pastes it onto the picture where it
// lies. While it floats, a 100 ms timer writes its place in the window's caption.
class PasteOverlay : public QFrame {
    Q_OBJECT
public:
    // `pictureOrigin` is the widget whose top-left corner is the picture's.
    PasteOverlay(Editor& editor, QWidget* parent, QWidget* pictureOrigin);

    // Edit > Paste > As Selection.
    void start();

    PictureView* imPaste() const { return m_imPaste; }
    QTimer* timer() const { return m_timer1; }

signals:
    // The paste has been dropped onto the picture.
    void committed();

private:
    void imPasteMouseDown(QMouseEvent* event);
    void imPasteMouseMove(QMouseEvent* event);
    void imPasteMouseUp(QMouseEvent* event);
    void timer1Timer();
    // The overlay's top-left corner relative to the picture's.
    QPoint offset() const;

    Editor& m_editor;
    QWidget* m_pictureOrigin;
    PictureView* m_imPaste;
    QTimer* m_timer1;
    bool m_buttonHeld = false;
    QPoint m_grabPoint;
};

} // namespace cpx
