#include "app/main_window.h"

#include "app/history_list.h"
#include "compose/paste_overlay.h"
#include "app/seam_status.h"
#include "editor/history.h"
#include "tools/tool_controller.h"
#include "view/view_geometry.h"
#include "widgets/picture_view.h"

#include <QAction>
#include <QCursor>
#include <QDockWidget>
#include <QLabel>
#include <QMenuBar>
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
    auto aboutCentre = [this] { return m_pictureArea->viewport()->rect().center(); };
    QAction* zoomIn = menu->addAction("Zoom &In");
    zoomIn->setObjectName("ZoomIn1");
    zoomIn->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    connect(zoomIn, &QAction::triggered, this, [this, aboutCentre] { zoomTo(view::zoomedIn(m_zoomExponent), aboutCentre()); });
    QAction* zoomOut = menu->addAction("Zoom &Out");
    zoomOut->setObjectName("ZoomOut1");
    zoomOut->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus));
    connect(zoomOut, &QAction::triggered, this, [this, aboutCentre] { zoomTo(view::zoomedOut(m_zoomExponent), aboutCentre()); });
    QAction* fit = menu->addAction("&Fit to Window");
    fit->setObjectName("FitToWindow1");
    fit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    connect(fit, &QAction::triggered, this, &MainWindow::zoomToFit);
    QAction* actual = menu->addAction("&Actual Size");
    actual->setObjectName("ActualSize1");
    actual->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_1));
    connect(actual, &QAction::triggered, this, [this, aboutCentre] { zoomTo(0, aboutCentre()); });
    menu->addSeparator()->setObjectName("N40");
    m_tiledItem = menu->addAction("&Tiled");
    m_tiledItem->setObjectName("Tiled1");
    m_tiledItem->setCheckable(true);
    m_tiledItem->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T));
    connect(m_tiledItem, &QAction::toggled, this, &MainWindow::setTiled);
    m_pictureArea->viewport()->installEventFilter(this);
    menu->addSeparator()->setObjectName("N41");
    buildHistoryDock();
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
    m_dockHistory->hide();
    connect(m_lstHistory, &HistoryList::entryChosen, this, &MainWindow::showHistoryEntry);
    connect(m_dockHistory, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        if (visible)
            m_lstHistory->showHistory(*m_editor.history());
    });
}

void MainWindow::showHistoryEntry(std::size_t entry)
{
    runCommand([this, entry] { m_editor.history()->show(m_editor, entry); });
}

void MainWindow::showHistory()
{
    const History& history = *m_editor.history();
    m_stepBack->setEnabled(history.canStepBack());
    m_stepForward->setEnabled(history.canStepForward());
    if (m_dockHistory->isVisible())
        m_lstHistory->showHistory(history);
}

void MainWindow::buildStatusBar()
{
    auto addField = [this](const char* name, const QString& hint) {
        auto* label = new QLabel(statusBar());
        label->setObjectName(name);
        label->setToolTip(hint);
        statusBar()->addWidget(label);
        return label;
    };
    statusBar()->setObjectName("sbStatus");
    m_lblPosition = addField("lblPosition", "Picture pixel under the pointer");
    m_lblColor = addField("lblColor", "Colour under the pointer");
    m_lblZoom = addField("lblZoom", "Zoom");
    m_lblSize = addField("lblSize", "Picture size");
    m_lblSeam = addField("lblSeam", "Seam score: how visible the wrap seams are (0 none, 1 as the inside)");
    m_seamStatus = new SeamStatus(m_lblSeam);
}

void MainWindow::zoomTo(int exponent, QPoint anchor)
{
    exponent = std::clamp(exponent, view::minZoomExponent, view::maxZoomExponent);
    const Size picture = m_editor.doc().shownSize;
    const view::ViewGeometry before{picture, m_zoomExponent, m_imSine->tiled()};
    const view::ViewGeometry after{picture, exponent, m_tiled};
    QScrollBar* horizontal = m_pictureArea->horizontalScrollBar();
    QScrollBar* vertical = m_pictureArea->verticalScrollBar();
    const Point scroll = view::scrollKeeping(before, after, {horizontal->value(), vertical->value()}, {anchor.x(), anchor.y()});
    m_zoomExponent = exponent;
    layOutPicture();
    horizontal->setValue(scroll.x);
    vertical->setValue(scroll.y);
    m_pPaste->followZoom();
    m_tools->pictureChanged();
    showPictureStatus();
    const QPoint pointer = m_imSine->mapFromGlobal(QCursor::pos());
    showPointerStatus(m_imSine->rect().contains(pointer) ? std::optional(pointer) : std::nullopt);
}

void MainWindow::zoomToFit()
{
    const QSize area = m_pictureArea->maximumViewportSize();
    zoomTo(view::fitZoomExponent(m_editor.doc().shownSize, m_tiled, {area.width(), area.height()}), {0, 0});
}

void MainWindow::setTiled(bool tiled)
{
    m_tiled = tiled;
    zoomTo(m_zoomExponent, m_pictureArea->viewport()->rect().center());
}

void MainWindow::layOutPicture()
{
    const Document& doc = m_editor.doc();
    m_imSine->setZoom(m_zoomExponent, m_tiled);
    const view::ViewGeometry picture{doc.shownSize, m_zoomExponent, m_tiled};
    const Size shown = picture.viewSize();
    m_imSine->resize(shown.width, shown.height);
    // The panel may be larger than the picture; tiled, it starts with the centre copy.
    const Size panel = view::ViewGeometry{doc.panelSize, m_zoomExponent, false}.scaledPicture();
    const Point origin = picture.origin();
    m_pnlSine->resize(std::max(shown.width, origin.x + panel.width), std::max(shown.height, origin.y + panel.height));
}

void MainWindow::showPointerStatus(std::optional<QPoint> inView)
{
    const Bitmap& shown = m_editor.doc().shown;
    const Point at = inView ? m_imSine->pictureAt(*inView) : Point{-1, -1};
    if (!shown.contains(at.x, at.y)) {
        m_lblPosition->clear();
        m_lblColor->clear();
        return;
    }
    const Rgb color = shown.pixel(at.x, at.y);
    m_lblPosition->setText(QString("%1, %2").arg(at.x).arg(at.y));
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
    m_lblZoom->setText(QString::number(view::zoomPercent(m_zoomExponent)) + " %");
    m_lblSize->setText(QString("%1 × %2").arg(doc.shownSize.width).arg(doc.shownSize.height));
    m_seamStatus->show(doc.shown);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_imSine && event->type() == QEvent::Leave)
        showPointerStatus(std::nullopt);
    if (watched != m_pictureArea->viewport() || event->type() != QEvent::Wheel)
        return QMainWindow::eventFilter(watched, event);
    auto* wheel = static_cast<QWheelEvent*>(event);
    if (!(wheel->modifiers() & Qt::ControlModifier) || wheel->angleDelta().y() == 0)
        return false;
    const int exponent = wheel->angleDelta().y() > 0 ? view::zoomedIn(m_zoomExponent) : view::zoomedOut(m_zoomExponent);
    zoomTo(exponent, wheel->position().toPoint());
    return true;
}

} // namespace cpx
