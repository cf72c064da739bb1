/*
 * Connects the tool widgets to the editor. Tool buttons and the fill, pen size and pen mode
 * controls write straight into the editor's ToolState. Presses, moves and releases on the picture
 * view go to tools::mouseDown, mouseMove and mouseUp, with the press and release run through
 * m_runCommand. showToolState copies the state into the position labels and the floating text
 * overlay. While text is placed, holdMouse makes this object filter every mouse event of the
 * program, so moves drag the text and a press stamps it.
 */
#include "tools/tool_controller.h"

#include "editor/editor.h"
#include "editor/tools.h"
#include "tools/selection_action_dialog.h"
#include "tools/text_designer_dialog.h"
#include "tools/text_overlay.h"
#include "tools/tool_table.h"
#include "widgets/error_box.h"
#include "widgets/picture_view.h"

#include <QAction>
#include <QApplication>
#include <QActionGroup>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>

namespace cpx {

namespace {

MouseButton buttonOf(const QMouseEvent* event)
{
    switch (event->button()) {
    case Qt::LeftButton: return MouseButton::Left;
    case Qt::RightButton: return MouseButton::Right;
    // Any other button counts as the middle one.
    default: return MouseButton::Middle;
    }
}

} // namespace

ToolController::ToolController(QWidget* window, Editor& editor, const ToolWidgets& widgets, CommandRunner runCommand)
    : QObject(window), m_window(window), m_editor(editor), m_runCommand(std::move(runCommand)), m_widgets(widgets)
{
    m_select = new SelectionActionDialog(window);
    m_text = new TextDesignerDialog(window);
    m_imText = new TextOverlay(widgets.pnlSine);
    m_imText->setObjectName("imText");
    // The view starts with the first tool's cursor.
    widgets.imSine->setCursor(toolTable().front().cursor());

    ToolState& state = m_editor.tools();
    connect(widgets.toolButtons, &QButtonGroup::idClicked, this, &ToolController::toolClicked);
    connect(widgets.cFill, &QCheckBox::toggled, this, [&state](bool checked) { state.fillShape = checked; });
    connect(widgets.ePenSize, &QLineEdit::textChanged, this, [&state](const QString& text) { state.penSizeText = text.toStdString(); });
    connect(widgets.penModes, &QActionGroup::triggered, this, [&state](QAction* item) { state.penModeIndex = item->data().toInt(); });
    connect(widgets.imSine, &PictureView::mousePressed, this, &ToolController::pressed);
    connect(widgets.imSine, &PictureView::mouseMoved, this, &ToolController::moved);
    connect(widgets.imSine, &PictureView::mouseReleased, this, &ToolController::released);
}

SelectionAction ToolController::askSelectionAction()
{
    // The dashed outline stays in view while the dialog is open.
    m_widgets.imSine->setPicture(m_editor.doc().shown);
    return m_select->ask();
}

std::optional<TextDesign> ToolController::designText()
{
    return m_text->ask();
}

void ToolController::toolClicked(int button)
{
    // The button's id is its index in toolTable.
    const ToolEntry& tool = toolTable()[static_cast<std::size_t>(button)];
    tools::selectTool(m_editor, tool.tool);
    m_widgets.imSine->setCursor(tool.cursor());
}

void ToolController::pressed(QMouseEvent* event)
{
    const MouseButton button = buttonOf(event);
    const Point at = m_widgets.imSine->pictureAt(event->position());
    m_runCommand([&] { tools::mouseDown(m_editor, button, at); });
    showPointerAt(event->position());
}

void ToolController::moved(QMouseEvent* event)
{
    // While the picture view shares the picture, every drawing move would copy all of it.
    const bool drawing = m_editor.tools().dragging;
    if (drawing)
        m_widgets.imSine->setPicture({});
    try {
        tools::mouseMove(m_editor, m_widgets.imSine->pictureAt(event->position()));
    } catch (const std::bad_alloc&) {
        showErrorBox(m_window, "Out of memory");
    }
    if (drawing)
        m_widgets.imSine->setPicture(m_editor.doc().shown);
    showPointerAt(event->position());
}

void ToolController::released(QMouseEvent* event)
{
    const MouseButton button = buttonOf(event);
    const Point at = m_widgets.imSine->pictureAt(event->position());
    m_runCommand([&] { tools::mouseUp(m_editor, button, at); });
    showPointerAt(event->position());
}

void ToolController::showPointerAt(QPointF point)
{
    // The tools draw on the centre copy; the labels name the pixel the pointer is over, in a
    // neighbour copy of the tiled view the one it shows.
    ToolState& state = m_editor.tools();
    // While text is placed or the view is not tiled, the labels keep the value already in the
    // state.
    if (!state.textPlaced && m_widgets.imSine->tiled())
        state.positionLabels = m_widgets.imSine->shownAt(point);
    showToolState();
}

void ToolController::overlayMoved(QPoint inPanel)
{
    // The panel point is mapped into the picture view before it is turned into a picture pixel.
    tools::textFollow(m_editor, m_widgets.imSine->pictureAt(m_widgets.imSine->mapFrom(m_widgets.pnlSine, inPanel)));
    showToolState();
}

void ToolController::overlayPressed()
{
    // Stamping runs as a command, unlike the follow moves.
    m_runCommand([this] { tools::stampText(m_editor); });
    showToolState();
}

void ToolController::cancelText()
{
    if (!m_editor.tools().textPlaced)
        return;
    tools::cancelText(m_editor);
    showToolState();
}

bool ToolController::textInView() const
{
    const QWidget* picture = m_widgets.pnlSine;
    const QWidget* area = picture->parentWidget();
    // This is the part of the panel that its parent shows, in panel coordinates, which are also
    // the overlay's.
    const QRect inView = picture->rect() & QRect(picture->mapFrom(area, QPoint(0, 0)), area->size());
    return m_imText->geometry().intersects(inView);
}

void ToolController::showToolState()
{
    const ToolState& state = m_editor.tools();
    m_widgets.lX->setText(QString::number(state.positionLabels.x));
    m_widgets.lY->setText(QString::number(state.positionLabels.y));
    if (state.textPlaced) {
        // The overlay's picture is taken only when it is first shown for a placed text.
        if (m_imText->isHidden()) {
            m_imText->setPicture(state.textOverlay);
            m_imText->show();
            // It is raised so that the picture view does not cover it.
            m_imText->raise();
        }
        m_imText->setZoom(m_widgets.imSine->zoom());
        // The zoom and place are redone on each call, so the text follows zoom changes and its own
        // moves.
        m_imText->move(m_widgets.imSine->mapTo(m_widgets.pnlSine, m_widgets.imSine->viewAt(state.textOverlayAt)));
    } else {
        m_imText->hide();
    }
    holdMouse(state.textPlaced);
}

void ToolController::pictureChanged()
{
    ToolState& state = m_editor.tools();
    const QPoint pointer = m_widgets.imSine->mapFromGlobal(QCursor::pos());
    // The labels follow the pointer only when no text is placed, nothing is being dragged and the
    // pointer is over the view.
    if (!state.textPlaced && !state.dragging && m_widgets.imSine->rect().contains(pointer))
        state.positionLabels = m_widgets.imSine->shownAt(pointer);
    showToolState();
}

// The application's filter sees every mouse event of the program, also those sent straight
// to a widget; the grab brings in those outside the window.
void ToolController::holdMouse(bool hold)
{
    // The guard keeps the filter from being installed, or the mouse grabbed, twice.
    if (hold == m_holdingMouse)
        return;
    m_holdingMouse = hold;
    if (hold) {
        qApp->installEventFilter(this);
        m_imText->grabMouse();
    } else {
        qApp->removeEventFilter(this);
        m_imText->releaseMouse();
    }
}

bool ToolController::eventFilter(QObject* watched, QEvent* event)
{
    // Window-level events reach the filter again at the widget they are meant for.
    if (!watched->isWidgetType() || !m_editor.tools().textPlaced)
        return false;
    switch (event->type()) {
    case QEvent::MouseMove:
        // The global position places the text also for moves outside the panel, which the grab
        // delivers.
        overlayMoved(m_widgets.pnlSine->mapFromGlobal(static_cast<QMouseEvent*>(event)->globalPosition().toPoint()));
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // Stamped out of view, over the menu bar say, the text would be lost unseen.
        if (textInView())
            overlayPressed();
        // Presses are consumed even when not stamped, so they reach no other widget while text is
        // placed.
        return true;
    default:
        return false;
    }
}

} // namespace cpx
