#pragma once

#include "catalogue/host.h"

#include <QObject>
#include <QPointF>

#include <functional>
#include <optional>

class QActionGroup;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QEvent;
class QMouseEvent;
class QWidget;

namespace cpx {

class Editor;
class PictureView;
class TextOverlay;
class SelectionActionDialog;
class TextDesignerDialog;

// The main window's widgets the tools work with.
struct ToolWidgets {
    PictureView* imSine;
    QWidget* pnlSine;
    QButtonGroup* toolButtons; // the buttons of toolTable(), each with its place as its id
    QCheckBox* cFill;
    QLineEdit* ePenSize;
    QActionGroup* penModes;
    QLabel* lX;
    QLabel* lY;
};

// Connects the tool bar, the Pen menu and the picture's mouse to the editor's tools, and owns
// the tools' dialogs and the floating text.
class ToolController : public QObject {
    Q_OBJECT
public:
    // Runs a command of the editor the way the window runs every command: errors go to the
    // error box and the window then shows the state reached.
    using CommandRunner = std::function<void(const std::function<void()>& command)>;

    // The dialogs and the error box are the window's children.
    ToolController(QWidget* window, Editor& editor, const ToolWidgets& widgets, CommandRunner runCommand);

    // The tools' dialogs, as the editor's host asks for them.
    SelectionAction askSelectionAction();
    std::optional<TextDesign> designText();
    // Escape: drops a placed text without stamping it.
    void cancelText();
    // The picture or its zoom changed under the pointer: X and Y show the pixel now under it,
    // and a placed text keeps to its picture point.
    void pictureChanged();

protected:
    // While a text is placed, it holds the mouse: moves anywhere make it follow the pointer and
    // the next press anywhere stamps it.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void toolClicked(int button);
    void pressed(QMouseEvent* event);
    void moved(QMouseEvent* event);
    void released(QMouseEvent* event);
    void overlayMoved(QPoint inPanel);
    void overlayPressed();
    // Whether some of the placed text lies on the part of the picture in view.
    bool textInView() const;
    // Shows what the last event changed that the window's refresh does not: the pointer
    // position and the floating text, which holds the mouse while it is placed.
    void showToolState();
    // The tool state shown, with the position labels at the pixel under `point` of imSine.
    void showPointerAt(QPointF point);
    void holdMouse(bool hold);

    QWidget* m_window;
    Editor& m_editor;
    CommandRunner m_runCommand;
    ToolWidgets m_widgets;
    SelectionActionDialog* m_select = nullptr;
    TextDesignerDialog* m_text = nullptr;
    TextOverlay* m_imText = nullptr;
    bool m_holdingMouse = false;
};

} // namespace cpx
