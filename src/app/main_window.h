#pragma once

#include "app/qt_host.h"
#include "editor/editor.h"
#include "view/view_geometry.h"
#include "widgets/up_down.h"

#include <QMainWindow>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QActionGroup;
class QButtonGroup;
class QCheckBox;
class QDockWidget;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollArea;
class QToolButton;
class QTreeWidgetItem;

namespace cpx {

class EffectPanel;
class LivePreview;
class AboutWindow;
class HistoryList;
class GradientDesignerDialog;
class SetSizeDialog;
class EffectTree;
class PasteOverlay;
class SeamStatus;
class PictureView;
class LiveCopyMark;
class ToolController;
class MapTextureDialog;
class TransparentPasteDialog;

// The main window: builds the widgets of the editor, forwards their events to the Editor and
// shows its state. Handlers are split over files by menu.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow();
    ~MainWindow() override;

    Editor& editor() { return m_editor; }
    LivePreview& livePreview() { return *m_preview; }
    QtHost& host() { return m_host; }

    // Shows the editor's state: picture, sizes, panel, menus, thumbnails.
    void refresh();

    // Runs a command: errors go to the error box, the window then shows the state reached.
    void runCommand(const std::function<void()>& command);

protected:
    void closeEvent(QCloseEvent* event) override;
    // Escape drops a floating paste or a placed text.
    void keyPressEvent(QKeyEvent* event) override;
    // A picture file dropped on the picture is opened as File > Open opens it; one dropped on
    // the Buffer thumbnail fills the Buffer as Buffer > Load Buffer from File does.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // Ctrl+wheel over the picture zooms about the pointer.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildToolBar(QWidget* client);
    void buildSidePanel(QWidget* client);
    void buildPictureArea(QWidget* client);
    void createDialogs();
    void buildMenus();
    void buildFileMenu();
    void buildEditMenu();
    void buildGradientMenu();
    void buildBufferMenu();
    void buildImageMenu();
    void buildEffectsMenu();
    void buildPenMenu();
    void buildHelpMenu();
    void buildViewMenu();
    void buildHistoryDock();
    void buildStatusBar();
    QAction* addItem(QMenu* menu, const char* name, const QString& caption, const std::function<void()>& handler);

    enum class DropPlace { None, Picture, Buffer };
    DropPlace dropPlaceAt(QPoint point) const;

    // The View menu: the picture at `zoom`, the picture pixel under `anchor` (a point of the
    // picture area) kept under it.
    void zoomTo(view::Zoom zoom, QPoint anchor);
    void zoomToFit();
    void setTiled(bool tiled);
    // Sizes the picture and its panel for the zoom.
    void layOutPicture();
    // Panning: a middle-button drag, or a left drag with the space bar held, moves the picture
    // area's view. Returns whether the event was taken.
    bool panEvent(QObject* watched, QEvent* event);
    void endSpaceHold();
    // The hand cursor while the space bar is held (open) or a pan is on (closed).
    void showPanCursor();
    // The status bar: the pixel under the pointer (a point of imSine, or none), and the zoom,
    // size and seam score of the picture shown.
    void showPointerStatus(std::optional<QPoint> inView);
    void showPictureStatus();
    // The history's lines and Step Back / Step Forward as the history now stands.
    void showHistory();
    // The picture after that entry of the history becomes the working picture.
    void showHistoryEntry(std::size_t entry);

    void treeNodePressed(QTreeWidgetItem* item);
    void expandClicked();

    QtHost m_host;
    Editor m_editor;
    // Goes before the editor, and waits for its job to end.
    std::unique_ptr<LivePreview> m_preview;
    bool m_exitWithoutPrompt = false;

    // Tool bar.
    QFrame* m_tbDraw = nullptr;
    QButtonGroup* m_toolButtons = nullptr;
    QCheckBox* m_cFill = nullptr;
    QLineEdit* m_ePenSize = nullptr;
    QFrame* m_sPen = nullptr;
    QFrame* m_sBrush = nullptr;
    QToolButton* m_bPen = nullptr;
    QToolButton* m_bBrush = nullptr;
    QLabel* m_lX = nullptr;
    QLabel* m_lY = nullptr;

    // Side panel.
    QFrame* m_pnlThumbs = nullptr;
    PictureView* m_imGrad = nullptr;
    PictureView* m_imBuffer = nullptr;
    EffectTree* m_tree = nullptr;
    QLabel* m_lWidth = nullptr;
    QLabel* m_lHeight = nullptr;
    QToolButton* m_btnExpand = nullptr;
    QPushButton* m_btnExecute = nullptr;
    QLabel* m_lblEfct = nullptr;
    EffectPanel* m_pnlInput = nullptr;

    // Picture area.
    QScrollArea* m_pictureArea = nullptr;
    QFrame* m_pnlSine = nullptr;
    PictureView* m_imSine = nullptr;
    LiveCopyMark* m_liveCopy = nullptr;
    PasteOverlay* m_pPaste = nullptr;

    // The dialogs, created once in the window's creation order.
    AboutWindow* m_about = nullptr;
    GradientDesignerDialog* m_gradientDesigner = nullptr;
    SetSizeDialog* m_sizer = nullptr;
    ToolController* m_tools = nullptr;
    TransparentPasteDialog* m_fTrans = nullptr;
    MapTextureDialog* m_fTexture = nullptr;

    // Menu entries whose state the editor keeps.
    QMenu* m_paste1 = nullptr;
    QAction* m_pastetoImage1 = nullptr;
    QAction* m_mergewithImage1 = nullptr;
    QAction* m_pasteBuffertoImage1 = nullptr;
    QAction* m_mergeBufferwithImage1 = nullptr;
    QAction* m_copyBuffertoClipboard1 = nullptr;
    QAction* m_pasteClipboardtoBuffer1 = nullptr;
    QActionGroup* m_penModes = nullptr;

    // View.
    view::Zoom m_zoom;
    bool m_tiled = false;
    QAction* m_zoomIn = nullptr;
    QAction* m_zoomOut = nullptr;
    bool m_spaceHeld = false;
    bool m_panning = false;
    bool m_panCursorShown = false;
    QPoint m_panFrom;    // global position where the pan began
    QPoint m_panScroll;  // the scroll bars' values then
    QAction* m_tiledItem = nullptr;
    QLabel* m_lblPosition = nullptr;
    QLabel* m_lblColor = nullptr;
    QLabel* m_lblZoom = nullptr;
    QLabel* m_lblSize = nullptr;
    QLabel* m_lblSeam = nullptr;
    SeamStatus* m_seamStatus = nullptr;

    // History.
    QAction* m_stepBack = nullptr;
    QAction* m_stepForward = nullptr;
    QAction* m_historyItem = nullptr;
    QDockWidget* m_dockHistory = nullptr;
    HistoryList* m_lstHistory = nullptr;
};

} // namespace cpx
