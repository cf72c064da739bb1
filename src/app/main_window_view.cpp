/*
 * Handles the View menu, the history dock, the status bar and moving about the picture. Zoom
 * In/Out, Fit, Actual Size, Tiled and Ctrl+wheel all reach zoomTo. zoomTo clamps the zoom, works
 * out the scroll that keeps the anchored pixel in place, resizes the picture and panel through
 * layOutPicture, and then sets the scroll bars. After that it updates the paste overlay, the tools
 * and the status bar. One event filter, installed on the viewport, the panel and the whole
 * application, lets panEvent claim events first, then handles pointer leave and the wheel. The pan
 * state lives in m_spaceHeld and m_panning, and showPanCursor keeps exactly one override cursor
 * pushed while either is set.
 */
#include "app/main_window.h"

#include "app/history_list.h"
#include "app/seam_status.h"
#include "compose/paste_overlay.h"
#include "recipe/history.h"
#include "tools/tool_controller.h"
#include "view/view_geometry.h"
#include "widgets/live_copy_mark.h"
#include "widgets/picture_view.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDockWidget>
#include <QLabel>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QWheelEvent>

#include <algorithm>

namespace cpx {

void MainWindow::buildViewMenu()
{
    QMenu* menu = menuBar()->addMenu("&View");
    menu->setObjectName("View1");
    // The centre is read when an item fires, so it follows the viewport's size at that moment.
    auto aboutCentre = [this] { return m_pictureArea->viewport()->rect().center(); };
    m_zoomIn = menu->addAction("Zoom &In");
    m_zoomIn->setObjectName("ZoomIn1");
    // Ctrl+= is added beside Ctrl++, since + is a shifted key on many layouts.
    m_zoomIn->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    connect(m_zoomIn, &QAction::triggered, this, [this, aboutCentre] { zoomTo(view::zoomedIn(m_zoom), aboutCentre()); });
    m_zoomOut = menu->addAction("Zoom &Out");
    m_zoomOut->setObjectName("ZoomOut1");
    m_zoomOut->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus));
    connect(m_zoomOut, &QAction::triggered, this, [this, aboutCentre] { zoomTo(view::zoomedOut(m_zoom), aboutCentre()); });
    QAction* fit = menu->addAction("&Fit to Window");
    fit->setObjectName("FitToWindow1");
    fit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    connect(fit, &QAction::triggered, this, &MainWindow::zoomToFit);
    QAction* actual = menu->addAction("&Actual Size");
    actual->setObjectName("ActualSize1");
    actual->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_1));
    // Actual Size zooms to a default-constructed Zoom, about the centre.
    connect(actual, &QAction::triggered, this, [this, aboutCentre] { zoomTo({}, aboutCentre()); });
    menu->addSeparator()->setObjectName("N40");
    m_tiledItem = menu->addAction("&Tiled");
    m_tiledItem->setObjectName("Tiled1");
    m_tiledItem->setCheckable(true);
    m_tiledItem->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T));
    // toggled also fires when the check state is set from code, so m_tiled and the editor's tool
    // setting follow it either way.
    connect(m_tiledItem, &QAction::toggled, this, &MainWindow::setTiled);
    // The viewport filter sees Ctrl+wheel and pan drags, and the panel filter sees pan drags.
    m_pictureArea->viewport()->installEventFilter(this);
    m_pnlSine->installEventFilter(this);
    // The space bar is seen whichever widget has the focus.
    qApp->installEventFilter(this);
    menu->addSeparator()->setObjectName("N41");
    // The dock must exist before its toggle action is taken.
    buildHistoryDock();
    // The dock's toggle action stays checked exactly while the dock is shown, including when the
    // user closes the dock by its own button.
    m_historyItem = m_dockHistory->toggleViewAction();
    m_historyItem->setText("&History");
    m_historyItem->setObjectName("History1");
    menu->addAction(m_historyItem);
}

void MainWindow::buildHistoryDock()
{
    m_dockHistory = new QDockWidget("History", this);
    m_dockHistory->setObjectName("dockHistory");
    m_lstHistory = new HistoryList(m_dockHistory);
    m_lstHistory->setObjectName("lstHistory");
    m_dockHistory->setWidget(m_lstHistory);
    addDockWidget(Qt::RightDockWidgetArea, m_dockHistory);
    // The dock starts hidden. Its list is filled only when it becomes visible, and showHistory
    // updates it only while it is visible.
    m_dockHistory->hide();
    connect(m_lstHistory, &HistoryList::entryChosen, this, &MainWindow::showHistoryEntry);
    connect(m_dockHistory, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        if (visible)
            m_lstHistory->showHistory(*m_editor.history());
    });
}

void MainWindow::showHistoryEntry(std::size_t entry)
{
    // Going through runCommand means an error from the history reaches the error box, and the
    // window shows the state reached.
    runCommand([this, entry] { m_editor.history()->show(m_editor, entry); });
}

void MainWindow::showHistory()
{
    // Called as the history changes; the step actions follow canStepBack and canStepForward
    // whether or not the dock is open.
    const History& history = *m_editor.history();
    m_stepBack->setEnabled(history.canStepBack());
    m_stepForward->setEnabled(history.canStepForward());
    if (m_dockHistory->isVisible())
        m_lstHistory->showHistory(history);
}

void MainWindow::buildStatusBar()
{
    // Each field is as wide as its longest text, so that none moves when another changes or
    // empties, and permanent, so that menu tips do not hide them.
    auto addField = [this](const char* name, const QString& hint, const QString& longest) {
        auto* label = new QLabel(statusBar());
        label->setObjectName(name);
        label->setToolTip(hint);
        const QMargins margins = label->contentsMargins();
        // The minimum width is the longest text's advance plus the label's left and right margins,
        // plus 2 pixels.
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(longest) + margins.left() + margins.right() + 2);
        statusBar()->addPermanentWidget(label);
        return label;
    };
    statusBar()->setObjectName("sbStatus");
    m_lblPosition = addField("lblPosition", "Picture pixel under the pointer", "88888, 88888");
    m_lblColor = addField("lblColor", "Colour under the pointer", "#DDDDDD  888, 888, 888");
    m_lblZoom = addField("lblZoom", "Zoom", "8888.88 %");
    m_lblSize = addField("lblSize", "Picture size", "88888 × 88888");
    m_lblSeam = addField("lblSeam", "Seam score: how visible the wrap seams are (0 none, 1 as the inside)", "Seam 0.0000");
    // The SeamStatus is parented to the seam label it writes to.
    m_seamStatus = new SeamStatus(m_lblSeam);
}

void MainWindow::zoomTo(view::Zoom zoom, QPoint anchor)
{
    // The scroll is worked out before m_zoom changes. before uses the tiling the view now shows,
    // m_imSine->tiled(), while after uses m_tiled. So when setTiled has just changed m_tiled, the
    // geometry goes from the old tiling to the new.
    zoom = view::clampZoom(zoom);
    const Size picture = m_editor.doc().shownSize;
    const view::ViewGeometry before{picture, m_zoom, m_imSine->tiled()};
    const view::ViewGeometry after{picture, zoom, m_tiled};
    // The picture may be centred in the area rather than scrolled.
    const QPoint at = m_pnlSine->mapFrom(m_pictureArea->viewport(), anchor);
    // The returned scroll keeps the picture point under `at` beneath `anchor` in the viewport.
    const Point scroll = view::scrollKeeping(before, after, {at.x(), at.y()}, {anchor.x(), anchor.y()});
    m_zoom = zoom;
    m_zoomIn->setEnabled(view::canZoomIn(zoom));
    m_zoomOut->setEnabled(view::canZoomOut(zoom));
    // Layout comes before the scroll values, because the scroll bars' ranges follow the panel's
    // new size. A value set earlier would be clamped to the old range.
    layOutPicture();
    m_pictureArea->horizontalScrollBar()->setValue(scroll.x);
    m_pictureArea->verticalScrollBar()->setValue(scroll.y);
    m_pPaste->followZoom();
    m_tools->pictureChanged();
    showPictureStatus();
    // The pixel under a still pointer changes with the zoom, so the pointer fields are refreshed
    // from the cursor's current place.
    const QPoint pointer = m_imSine->mapFromGlobal(QCursor::pos());
    showPointerStatus(m_imSine->rect().contains(pointer) ? std::optional(pointer) : std::nullopt);
}

void MainWindow::zoomToFit()
{
    // maximumViewportSize is the viewport's size with no scroll bars. Fitting therefore sizes the
    // picture for the whole area, and (0, 0) anchors the top-left.
    const QSize area = m_pictureArea->maximumViewportSize();
    zoomTo(view::fitZoom(m_editor.doc().shownSize, m_tiled, {area.width(), area.height()}), {0, 0});
}

void MainWindow::setTiled(bool tiled)
{
    // The editor's tools get the same flag, so they can work on the tiled view.
    m_tiled = tiled;
    m_editor.tools().tiled = tiled;
    // Re-zooming at the same zoom lays the picture out again for the new tiling, kept about the
    // viewport's centre.
    zoomTo(m_zoom, m_pictureArea->viewport()->rect().center());
}

void MainWindow::layOutPicture()
{
    const Document& doc = m_editor.doc();
    m_imSine->setZoom(m_zoom, m_tiled);
    const view::ViewGeometry picture{doc.shownSize, m_zoom, m_tiled};
    // viewSize is the size of the whole view: the picture alone, or the picture with its neighbour
    // copies when tiled.
    const Size shown = picture.viewSize();
    m_imSine->resize(shown.width, shown.height);
    // The panel may be larger than the picture; tiled, it starts with the centre copy.
    const Size panel = view::ViewGeometry{doc.panelSize, m_zoom, false}.scaledPicture();
    const Point origin = picture.origin();
    // The panel takes the larger of the view size and the origin plus the scaled panel size on
    // each axis. A panel bigger than the picture is then never clipped.
    m_pnlSine->resize(std::max(shown.width, origin.x + panel.width), std::max(shown.height, origin.y + panel.height));
    // The mark lies over the edge pixels of the neighbour copies, never over the picture.
    const Point end = picture.viewAt({doc.shownSize.width, doc.shownSize.height});
    m_liveCopy->frame(QRect(QPoint(origin.x, origin.y), QPoint(end.x - 1, end.y - 1)));
    // The mark shows only in the tiled view, and only when there is a picture.
    m_liveCopy->setVisible(m_tiled && !doc.shown.isEmpty());
}

void MainWindow::showPointerStatus(std::optional<QPoint> inView)
{
    const Bitmap& shown = m_editor.doc().shown;
    // Over a neighbour copy in the tiled view, the pixel that copy shows.
    const Point at = inView ? m_imSine->shownAt(*inView) : Point{-1, -1};
    if (!shown.contains(at.x, at.y)) {
        m_lblPosition->clear();
        m_lblColor->clear();
        return;
    }
    const Rgb color = shown.pixel(at.x, at.y);
    m_lblPosition->setText(QString("%1, %2").arg(at.x).arg(at.y));
    // Each channel is written twice: as two zero-padded hex digits, then in decimal. toUpper
    // changes only the hex letters. A pixel with red 10, green 255 and blue 0 shows "#0AFF00  10,
    // 255, 0".
    m_lblColor->setText(QString("#%1%2%3  %4, %5, %6")
                            .arg(redOf(color), 2, 16, QChar('0'))
                            .arg(greenOf(color), 2, 16, QChar('0'))
                            .arg(blueOf(color), 2, 16, QChar('0'))
                            .arg(redOf(color))
                            .arg(greenOf(color))
                            .arg(blueOf(color))
                            .toUpper());
}

void MainWindow::showPictureStatus()
{
    const Document& doc = m_editor.doc();
    m_lblZoom->setText(QString::fromStdString(m_zoom.percentText()));
    m_lblSize->setText(QString("%1 × %2").arg(doc.shownSize.width).arg(doc.shownSize.height));
    // The seam score is computed from the picture shown, each time the picture status is shown.
    m_seamStatus->show(doc.shown);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Panning comes first, so that a pan swallows its presses, moves and space-bar keys before
    // anything else sees them.
    if (panEvent(watched, event))
        return true;
    if (watched == m_imSine && event->type() == QEvent::Leave)
        showPointerStatus(std::nullopt);
    if (watched != m_pictureArea->viewport() || event->type() != QEvent::Wheel)
        return QMainWindow::eventFilter(watched, event);
    auto* wheel = static_cast<QWheelEvent*>(event);
    // A wheel turn without Ctrl, or one with no vertical turn, returns false so the area scrolls
    // as usual.
    if (!(wheel->modifiers() & Qt::ControlModifier) || wheel->angleDelta().y() == 0)
        return false;
    // The wheel position is in viewport coordinates, the anchor form zoomTo expects. One notch
    // with any positive delta steps one zoom level in.
    zoomTo(wheel->angleDelta().y() > 0 ? view::zoomedIn(m_zoom) : view::zoomedOut(m_zoom), wheel->position().toPoint());
    return true;
}

bool MainWindow::panEvent(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        // Window-level events reach the filter again at the widget they are meant for.
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Space || !watched->isWidgetType())
            return false;
        if (event->type() == QEvent::KeyRelease) {
            // A release while the space bar is not held passes through. An auto-repeat release
            // while it is held is swallowed, and the repeat press is swallowed by the check below,
            // so holding the key never ends the hold.
            if (!m_spaceHeld || key->isAutoRepeat())
                return m_spaceHeld;
            endSpaceHold();
            return true;
        }
        if (m_spaceHeld)
            return true;
        // Over the picture the space bar pans; elsewhere it is the focused control's.
        QWidget* area = m_pictureArea->viewport();
        // The hold starts only when this window is active, no modal dialog is open and the pointer
        // is inside the viewport.
        if (!isActiveWindow() || QApplication::activeModalWidget() || !area->rect().contains(area->mapFromGlobal(QCursor::pos())))
            return false;
        m_spaceHeld = true;
        showPanCursor();
        return true;
    }
    // The key's release may go to another window. Losing activation therefore ends the hold, and
    // only for events sent to the window itself.
    case QEvent::WindowDeactivate:
        if (watched == this)
            endSpaceHold();
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        break;
    default:
        return false;
    }
    // Pan drags count only on the picture, its panel and the viewport. Elsewhere, mouse events
    // pass through.
    if (watched != m_imSine && watched != m_pnlSine && watched != m_pictureArea->viewport())
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint pointer = mouse->globalPosition().toPoint();
    QScrollBar* horizontal = m_pictureArea->horizontalScrollBar();
    QScrollBar* vertical = m_pictureArea->verticalScrollBar();
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        // A press that does not pan goes to the tools. A second press during a pan is swallowed,
        // so it cannot start another drag.
        const bool pans = mouse->button() == Qt::MiddleButton || (m_spaceHeld && mouse->button() == Qt::LeftButton);
        if (!pans || m_panning)
            return m_panning;
        m_panning = true;
        m_panFrom = pointer;
        m_panScroll = {horizontal->value(), vertical->value()};
        showPanCursor();
        return true;
    }
    if (!m_panning)
        return false;
    if (event->type() == QEvent::MouseMove) {
        // The scroll is the starting scroll minus the pointer's travel. Starting at (100, 40), a
        // pointer moved by (30, −10) gives (70, 50). The scroll bars clamp values out of range.
        const QPoint scroll = m_panScroll - (pointer - m_panFrom);
        horizontal->setValue(scroll.x());
        vertical->setValue(scroll.y());
        // The picture moved under the pointer.
        const QPoint inView = m_imSine->mapFromGlobal(pointer);
        m_tools->pictureChanged();
        showPointerStatus(m_imSine->rect().contains(inView) ? std::optional(inView) : std::nullopt);
    } else if (!(mouse->buttons() & (Qt::LeftButton | Qt::MiddleButton))) {
        m_panning = false;
        showPanCursor();
    }
    return true;
}

void MainWindow::endSpaceHold()
{
    // Returns early so a deactivation with no hold leaves the cursor alone.
    if (!m_spaceHeld)
        return;
    m_spaceHeld = false;
    showPanCursor();
}

void MainWindow::showPanCursor()
{
    // The override cursor is a stack. m_panCursorShown makes sure the pan pushes exactly one
    // entry, which is changed in place while the pan state shifts and popped once when both the
    // pan and the hold end.
    const bool wanted = m_panning || m_spaceHeld;
    const QCursor cursor(m_panning ? Qt::ClosedHandCursor : Qt::OpenHandCursor);
    if (wanted && m_panCursorShown)
        QApplication::changeOverrideCursor(cursor);
    else if (wanted)
        QApplication::setOverrideCursor(cursor);
    else if (m_panCursorShown)
        QApplication::restoreOverrideCursor();
    m_panCursorShown = wanted;
}

} // namespace cpx
