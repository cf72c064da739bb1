#pragma once

#include <QFrame>
#include <QPoint>

class QMouseEvent;
class QTimer;

namespace cpx {

class Editor;
class PictureView;

// The floating paste of Edit > Paste > As Selection: a borderless panel over the picture area
// holding the clipboard picture. It starts at the picture's top-left corner, or at the corner
// of the part in view when the picture is scrolled, and stays on the same picture pixel while
// the picture scrolls. A press grabs it and it follows the pointer until the button is
// released; the first movement over it after that pastes it onto the picture where it lies.
// While it floats, a 100 ms timer writes its place in the window's caption.
class PasteOverlay : public QFrame {
    Q_OBJECT
public:
    // `picture` shows the picture, at its zoom; `parent` is the area that shows it.
    PasteOverlay(Editor& editor, QWidget* parent, PictureView* picture);

    // Edit > Paste > As Selection.
    void start();
    // Escape: drops a floating paste without pasting it.
    void cancel();
    // The picture's zoom changed: the paste takes it and keeps to its picture point.
    void followZoom();

    PictureView* imPaste() const { return m_imPaste; }
    QTimer* timer() const { return m_timer1; }

signals:
    // The paste has been dropped onto the picture.
    void committed();

protected:
    // Follows the picture when it scrolls.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void imPasteMouseDown(QMouseEvent* event);
    void imPasteMouseMove(QMouseEvent* event);
    void imPasteMouseUp(QMouseEvent* event);
    void timer1Timer();
    // Puts the overlay's top-left corner on the picture point `offset`.
    void placeAt(QPoint offset);
    // The picture point under a point of the area.
    QPoint pictureAt(QPoint inArea) const;
    void stopFloating();

    Editor& m_editor;
    PictureView* m_picture;
    QWidget* m_panel; // the picture's panel, which holds it
    PictureView* m_imPaste;
    QTimer* m_timer1;
    bool m_buttonHeld = false;
    QPoint m_grabPoint;
    // The picture point of the overlay's top-left corner.
    QPoint m_offset;
};

} // namespace cpx
