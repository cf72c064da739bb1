/*
 * Floating-paste panel that lies over the picture area and is placed by picture coordinates.
 * start() asks the editor to begin a floating paste, positions the panel and starts the caption
 * timer. placeAt() turns a picture point into an area position through the PictureView. An event
 * filter on the picture's panel runs it again whenever that panel moves. The mouse handlers drag
 * the panel, and the editor's commands decide when a movement commits the paste; committing, like
 * cancel(), stops the timer and puts back the window title.
 */
#include "compose/paste_overlay.h"

#include "editor/editor.h"
#include "editor/paste_commands.h"
#include "widgets/error_box.h"
#include "widgets/picture_view.h"

#include <QMouseEvent>
#include <QTimer>

#include <algorithm>

namespace cpx {

PasteOverlay::PasteOverlay(Editor& editor, QWidget* parent, PictureView* picture)
    : QFrame(parent), m_editor(editor), m_picture(picture), m_panel(picture->parentWidget())
{
    setObjectName("pPaste");
    setFrameShape(QFrame::NoFrame);
    setGeometry(216, 312, 65, 65);
    m_imPaste = new PictureView(this);
    m_imPaste->setObjectName("imPaste");
    m_imPaste->move(0, 0);
    m_imPaste->setCursor(Qt::PointingHandCursor);
    hide();

    m_timer1 = new QTimer(this);
    m_timer1->setObjectName("Timer1");
    m_timer1->setInterval(100);

    connect(m_imPaste, &PictureView::mousePressed, this, &PasteOverlay::imPasteMouseDown);
    connect(m_imPaste, &PictureView::mouseMoved, this, &PasteOverlay::imPasteMouseMove);
    connect(m_imPaste, &PictureView::mouseReleased, this, &PasteOverlay::imPasteMouseUp);
    connect(m_timer1, &QTimer::timeout, this, &PasteOverlay::timer1Timer);
    // The picture's panel moves as the area scrolls.
    m_panel->installEventFilter(this);
}

void PasteOverlay::start()
{
    commands::startFloatingPaste(m_editor);
    const FloatingPaste& floating = m_editor.paste().floating;
    // If the editor did not start a floating paste, nothing is shown.
    if (!floating.floating)
        return;
    m_buttonHeld = false;
    m_imPaste->setPicture(floating.picture);
    // The picture's origin may be scrolled out of view; the first whole picture pixel in view
    // is not.
    QPoint firstInView = pictureAt(QPoint(0, 0));
    const QPoint itsCorner = m_picture->mapTo(parentWidget(), m_picture->viewAt({firstInView.x(), firstInView.y()}));
    // pictureAt may give a pixel whose corner is partly scrolled off. When that corner lies at a
    // negative area x or y, the next pixel is used instead. For example, if area point 0 falls in
    // pixel 10, whose corner is at x -3, pixel 11 is used.
    firstInView += QPoint(itsCorner.x() < 0 ? 1 : 0, itsCorner.y() < 0 ? 1 : 0);
    // Clamped to zero for area points that lie left of or above the picture.
    m_offset = {std::max(0, firstInView.x()), std::max(0, firstInView.y())};
    followZoom();
    // The editor learns the starting place before the panel is shown.
    commands::moveFloatingPaste(m_editor, {m_offset.x(), m_offset.y()});
    show();
    raise();
    m_timer1->start();
}

void PasteOverlay::cancel()
{
    if (!m_editor.paste().floating.floating)
        return;
    commands::cancelFloatingPaste(m_editor);
    stopFloating();
}

void PasteOverlay::stopFloating()
{
    m_buttonHeld = false;
    m_timer1->stop();
    window()->setWindowTitle(applicationTitle);
    hide();
}

void PasteOverlay::followZoom()
{
    m_imPaste->setZoom(m_picture->zoom(), false);
    // The panel takes the paste picture's size at the new zoom and is then put back on the same
    // picture point.
    const Size size = m_imPaste->viewGeometry().viewSize();
    m_imPaste->resize(size.width, size.height);
    resize(m_imPaste->size());
    placeAt(m_offset);
}

void PasteOverlay::placeAt(QPoint offset)
{
    m_offset = offset;
    move(m_picture->mapTo(parentWidget(), m_picture->viewAt({offset.x(), offset.y()})));
}

QPoint PasteOverlay::pictureAt(QPoint inArea) const
{
    const Point at = m_picture->pictureAt(m_picture->mapFrom(parentWidget(), inArea));
    return {at.x, at.y};
}

bool PasteOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_panel && event->type() == QEvent::Move && isVisible())
        placeAt(m_offset);
    // Returns false, so the watched panel still handles every event itself.
    return false;
}

void PasteOverlay::imPasteMouseDown(QMouseEvent* event)
{
    commands::grabFloatingPaste(m_editor);
    m_buttonHeld = true;
    // The grab point is in imPaste's own coordinates: the distance from the panel's corner to the
    // pointer.
    m_grabPoint = event->position().toPoint();
}

void PasteOverlay::imPasteMouseMove(QMouseEvent* event)
{
    if (m_buttonHeld) {
        // The grab point stays under the pointer.
        const QPoint pointer = event->globalPosition().toPoint();
        // Subtracting the grab point gives where the corner should go; converting that to a
        // picture point snaps the panel to whole picture pixels.
        placeAt(pictureAt(parentWidget()->mapFromGlobal(pointer - m_grabPoint)));
        return;
    }
    // With no button held, each movement reports the current place, and the editor decides whether
    // this movement commits the paste.
    commands::moveFloatingPaste(m_editor, {m_offset.x(), m_offset.y()});
    if (!commands::floatingPasteMouseMove(m_editor))
        return;
    stopFloating();
    emit committed();
}

void PasteOverlay::imPasteMouseUp(QMouseEvent*)
{
    m_buttonHeld = false;
}

void PasteOverlay::timer1Timer()
{
    // Every 100 ms the caption is rebuilt by the editor's commands from the current picture
    // offset.
    window()->setWindowTitle(QString::fromStdString(commands::floatingPasteCaption({m_offset.x(), m_offset.y()})));
}

} // namespace cpx
