#include "compose/paste_overlay.h"

#include "editor/editor.h"
#include "editor/paste_commands.h"
#include "widgets/error_box.h"
#include "widgets/picture_view.h"

#include <QMouseEvent>
#include <QTimer>

namespace cpx {

PasteOverlay::PasteOverlay(Editor& editor, QWidget* parent, QWidget* pictureOrigin)
    : QFrame(parent), m_editor(editor), m_pictureOrigin(pictureOrigin)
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
}

void PasteOverlay::start()
{
    commands::startFloatingPaste(m_editor);
    const FloatingPaste& floating = m_editor.paste().floating;
    if (!floating.floating)
        return;
    m_buttonHeld = false;
    m_imPaste->setPicture(floating.picture);
    m_imPaste->resize(floating.picture.width(), floating.picture.height());
    resize(m_imPaste->size());
    move(m_pictureOrigin->mapTo(parentWidget(), QPoint(0, 0)));
    show();
    raise();
    m_timer1->start();
}

QPoint PasteOverlay::offset() const
{
    return mapToGlobal(QPoint(0, 0)) - m_pictureOrigin->mapToGlobal(QPoint(0, 0));
}

void PasteOverlay::imPasteMouseDown(QMouseEvent* event)
{
    commands::grabFloatingPaste(m_editor);
    m_buttonHeld = true;
    m_grabPoint = event->position().toPoint();
}

void PasteOverlay::imPasteMouseMove(QMouseEvent* event)
{
    if (m_buttonHeld) {
        // The grab point stays under the pointer.
        const QPoint pointer = event->globalPosition().toPoint();
        move(parentWidget()->mapFromGlobal(pointer - m_grabPoint));
        return;
    }
    const QPoint where = offset();
    commands::moveFloatingPaste(m_editor, {where.x(), where.y()});
    if (!commands::floatingPasteMouseMove(m_editor))
        return;
    m_timer1->stop();
    window()->setWindowTitle(applicationTitle);
    hide();
    emit committed();
}

void PasteOverlay::imPasteMouseUp(QMouseEvent*)
{
    m_buttonHeld = false;
}

void PasteOverlay::timer1Timer()
{
    const QPoint where = offset();
    window()->setWindowTitle(QString::fromStdString(commands::floatingPasteCaption({where.x(), where.y()})));
}

} // namespace cpx
