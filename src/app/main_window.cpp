/*
 * Builds the main window's fixed-position widgets in code and wires them to the Editor. Every user
 * command goes through runCommand, which turns Error and bad_alloc into an error box and then
 * calls refresh. refresh is the one place that copies the editor's state onto the widgets:
 * picture, size labels, panel, tree highlight, menu enables, thumbnails, swatches, status and
 * history. It then tells the tool controller and LivePreview. Building runs in order: widgets,
 * preview, menus, dialogs with their host callbacks, status bar, then the first refresh, which
 * needs m_tools, m_preview and the menu actions to exist.
 */
#include "app/main_window.h"

#include "about/about_window.h"
#include "app/app_icon.h"
#include "app/effect_panel.h"
#include "app/effect_tree.h"
#include "app/live_preview.h"
#include "app/menu_shortcuts.h"
#include "app/set_size_dialog.h"
#include "compose/gradient_designer_dialog.h"
#include "compose/map_texture_dialog.h"
#include "compose/paste_overlay.h"
#include "compose/transparent_paste_dialog.h"
#include "error.h"
#include "recipe/history.h"
#include "tools/tool_controller.h"
#include "tools/tool_table.h"
#include "widgets/error_box.h"
#include "widgets/fonts.h"
#include "widgets/live_copy_mark.h"
#include "widgets/picture_view.h"
#include "widgets/qt_bitmap.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QStatusBar>
#include <QStyleOptionFrame>
#include <QToolButton>

#include <limits>

namespace cpx {

namespace {

// Background of the client area, seen around a picture smaller than the picture area.
const QColor windowGrey(128, 128, 128);

// Text colour comes from the palette's WindowText role; the geometry is absolute, not from a
// layout.
QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, QRect place, const QColor& color)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(place);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

// A filled box whose colour is the palette's Window role, set later by paintSwatch.
QFrame* makeSwatch(QWidget* parent, const char* name, QRect place, const QString& hint)
{
    auto* swatch = new QFrame(parent);
    swatch->setObjectName(name);
    swatch->setGeometry(place);
    swatch->setFrameShape(QFrame::Box);
    swatch->setAutoFillBackground(true);
    swatch->setToolTip(hint);
    return swatch;
}

// The width at which a line edit shows the text whole, frame and cursor room included.
int lineEditWidthFor(const QLineEdit* edit, const QString& text)
{
    // The option is filled as QLineEdit fills its own, so the style answers with the size the edit
    // would ask for.
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit);
    const QMargins margins = edit->textMargins();
    // QLineEdit keeps two pixels each side of its text for the cursor.
    const QSize contents(edit->fontMetrics().horizontalAdvance(text) + 4 + margins.left() + margins.right(), edit->fontMetrics().height());
    // E.g. "0000" at 7 pixels a digit gives 28 + 4 plus margins, and the style adds frame and
    // padding.
    return edit->style()->sizeFromContents(QStyle::CT_LineEdit, &option, contents, edit).width();
}

void paintSwatch(QFrame* swatch, Rgb color)
{
    QPalette palette = swatch->palette();
    palette.setColor(QPalette::Window, toQColor(color));
    swatch->setPalette(palette);
}

QToolButton* makeFlatButton(QWidget* parent, const char* name, const QString& text, QRect place, const QString& hint)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(text);
    button->setAutoRaise(true);
    button->setGeometry(place);
    button->setToolTip(hint);
    return button;
}

// The client area lays out the picture area to fill what the fixed controls leave.
class ClientArea : public QWidget {
public:
    using QWidget::QWidget;
    // Set only once m_pictureArea exists; resize events that come earlier do nothing.
    std::function<void()> onResize;

protected:
    void resizeEvent(QResizeEvent*) override
    {
        if (onResize)
            onResize();
    }
};

// The History panel's memory budget in MiB, from the settings; nothing (the default) when
// unset or not a positive number.
std::optional<std::size_t> historyBudgetSetting()
{
    bool valid = false;
    // Read from settings organisation and application "chromaplex", key History/BudgetMiB.
    const qulonglong mebibytes = QSettings("chromaplex", "chromaplex").value("History/BudgetMiB").toULongLong(&valid);
    // The upper bound keeps the shift by 20 from overflowing; e.g. 512 MiB gives 536870912 bytes.
    if (!valid || mebibytes == 0 || mebibytes > (std::numeric_limits<std::size_t>::max() >> 20))
        return std::nullopt;
    return static_cast<std::size_t>(mebibytes) << 20;
}

} // namespace

MainWindow::MainWindow() : m_host(this), m_editor(m_host)
{
    m_editor.keepHistory();
    m_editor.history()->setBudget(historyBudgetSetting());
    setObjectName("Form1");
    setWindowTitle(applicationTitle);
    setWindowIcon(applicationIcon());
    setAcceptDrops(true);
    setFont(standardFont());

    auto* client = new ClientArea(this);
    client->setObjectName("client");
    client->setAutoFillBackground(true);
    QPalette clientPalette = client->palette();
    clientPalette.setColor(QPalette::Window, windowGrey);
    client->setPalette(clientPalette);
    setCentralWidget(client);

    buildToolBar(client);
    buildSidePanel(client);
    buildPictureArea(client);
    // The callback refreshes only the input panel; a full refresh would call editorChanged from
    // inside the preview's own work.
    m_preview = std::make_unique<LivePreview>(m_editor, *m_imSine, [this] {
        m_pnlInput->refresh();
    });
    connect(m_pnlInput, &EffectPanel::previewToggled, m_preview.get(), &LivePreview::setEnabled);
    // Typed values reach the preview at once, not only on the next window refresh.
    connect(m_pnlInput, &EffectPanel::valuesEdited, m_preview.get(), &LivePreview::valuesChanged);
    // A tool draws on the picture, which is shown while it does.
    connect(m_imSine, &PictureView::mousePressed, m_preview.get(), &LivePreview::suspend);
    client->onResize = [this, client] {
        // The area fills what lies right of the 161-pixel side column and below the 32-pixel
        // toolbar, clamped at zero; a 653-pixel client gives a 492-pixel width.
        m_pictureArea->setGeometry(161, 32, std::max(0, client->width() - 161), std::max(0, client->height() - 32));
    };
    buildMenus();
    new MenuShortcuts(menuBar());
    // Comes after the build steps because the ToolController is handed their widgets.
    createDialogs();
    buildStatusBar();

    // The status bar comes below the client area, which keeps its size and one row more for the
    // panel's seed.
    resize(653, 474 + EffectPanel::rowHeight + statusBar()->sizeHint().height());
    if (QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    refresh();
}

MainWindow::~MainWindow() = default;

void MainWindow::createDialogs()
{
    m_about = new AboutWindow(this);
    m_gradientDesigner = new GradientDesignerDialog(this);
    // The editor asks for dialogs through m_host; each callback reaches a dialog this window owns
    // as a child.
    m_host.gradientDesigner = [this](GradientRenderer& gradient, Size size) { return m_gradientDesigner->design(gradient, size); };
    m_sizer = new SetSizeDialog(this);
    m_host.pictureSizeDialog = [this](Size shown) { return m_sizer->ask(shown); };
    // Tool commands are passed through runCommand, so they get the same error box and refresh as
    // menu commands.
    m_tools = new ToolController(this, m_editor, {m_imSine, m_pnlSine, m_toolButtons, m_cFill, m_ePenSize, m_penModes, m_lX, m_lY},
                                 [this](const std::function<void()>& command) { runCommand(command); });
    m_host.selectionDialog = [this] { return m_tools->askSelectionAction(); };
    m_host.textDesigner = [this] { return m_tools->designText(); };
    m_fTrans = new TransparentPasteDialog(this);
    m_host.transparentPasteDialog = [this](TransparentPasteOptions& options, Rgb corner, Rgb pen) {
        return m_fTrans->execOn(options, corner, pen);
    };
    m_fTexture = new MapTextureDialog(this);
    m_host.mapTextureDialog = [this](TextureDialog& dialog) { return m_fTexture->execOn(dialog); };
}

void MainWindow::buildToolBar(QWidget* client)
{
    m_tbDraw = new QFrame(client);
    m_tbDraw->setObjectName("tbDraw");
    m_tbDraw->setGeometry(0, 0, 645, 29);

    m_toolButtons = new QButtonGroup(this);
    m_toolButtons->setExclusive(true);
    int place = 0;
    // Buttons sit 23 pixels apart in table order, and each one's ID in the exclusive group is its
    // position.
    for (const ToolEntry& tool : toolTable()) {
        auto* button = new QToolButton(m_tbDraw);
        button->setObjectName(tool.objectName);
        button->setToolTip(tool.hint);
        button->setIcon(tool.icon());
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setGeometry(23 * place, 2, 23, 22);
        m_toolButtons->addButton(button, place++);
    }
    // The first tool starts checked, so the table must have at least one entry.
    m_toolButtons->button(0)->setChecked(true);

    m_cFill = new QCheckBox("Fill Shape", m_tbDraw);
    m_cFill->setObjectName("cFill");
    m_cFill->setGeometry(192, 2, 81, 22);
    m_cFill->setToolTip("Fill Ellipse/Rects with Brush Color");
    m_cFill->setChecked(true);

    // The label and the box are as wide as their texts need in the font the window got, a
    // four-digit pen width in the box, and never narrower than laid out; the free room before
    // the pen swatch takes what they grow.
    auto* penSizeLabel = makeLabel(m_tbDraw, "Label4", "PenSize :", {273, 2, 45, 22}, Qt::red);
    penSizeLabel->setAlignment(Qt::AlignCenter);
    // At least 45 pixels wide, or the text's width plus 4 when that is more.
    penSizeLabel->resize(std::max(45, penSizeLabel->sizeHint().width() + 4), 22);
    m_ePenSize = new QLineEdit("2", m_tbDraw);
    m_ePenSize->setObjectName("ePenSize");
    // The edit begins one pixel past the label's right edge, so a wider label pushes it right.
    m_ePenSize->setGeometry(penSizeLabel->geometry().right() + 1, 2, std::max(26, lineEditWidthFor(m_ePenSize, "0000")), 22);
    m_ePenSize->setToolTip("Width of Pen");

    m_sPen = makeSwatch(m_tbDraw, "sPen", {397, 2, 23, 22}, "Pen Color");
    m_bPen = makeFlatButton(m_tbDraw, "bPen", "Pen", {420, 2, 25, 22}, "Invoke Color Dialog for Pen");
    m_sBrush = makeSwatch(m_tbDraw, "sBrush", {445, 2, 22, 22}, "Brush Color");
    m_bBrush = makeFlatButton(m_tbDraw, "bBrush", "Brush", {467, 2, 31, 22}, "Invoke Color Dialog for Brush");
    connect(m_bPen, &QToolButton::clicked, this, [this] {
        // The dialog opens on the pen colour; a cancel leaves the pen as it was, and refresh
        // repaints the swatch either way.
        m_editor.setColorDialogColor(m_editor.penColor());
        if (auto color = m_host.chooseColor(m_editor.colorDialogColor())) {
            m_editor.setColorDialogColor(*color);
            m_editor.setPenColor(*color);
        }
        refresh();
    });
    connect(m_bBrush, &QToolButton::clicked, this, [this] {
        // Same as for the pen, with the brush colour.
        m_editor.setColorDialogColor(m_editor.brushColor());
        if (auto color = m_host.chooseColor(m_editor.colorDialogColor())) {
            m_editor.setColorDialogColor(*color);
            m_editor.setBrushColor(*color);
        }
        refresh();
    });

    makeLabel(m_tbDraw, "Label7", " X ", {498, 2, 18, 22}, Qt::white);
    m_lX = makeLabel(m_tbDraw, "lX", "128", {516, 2, 26, 22}, Qt::red);
    makeLabel(m_tbDraw, "Label9", "Y ", {542, 2, 12, 22}, Qt::white);
    m_lY = makeLabel(m_tbDraw, "lY", "128", {554, 2, 26, 22}, Qt::red);
    m_lX->setToolTip("Cursor position on Image");
    m_lY->setToolTip("Cursor position on Image");
}

void MainWindow::buildSidePanel(QWidget* client)
{
    m_pnlThumbs = new QFrame(client);
    m_pnlThumbs->setObjectName("pnlThumbs");
    m_pnlThumbs->setGeometry(8, 32, 137, 105);
    m_pnlThumbs->setFrameShape(QFrame::Panel);
    m_pnlThumbs->setFrameShadow(QFrame::Sunken);
    m_pnlThumbs->setToolTip("Thumbnails previews of Gradient and Buffer");
    // Builds a 65-pixel box at `left` holding a stretched 61-pixel view, with a caption above it;
    // returns the view.
    auto thumbnail = [this](const char* frameName, const char* imageName, const char* caption, int left) {
        auto* frame = new QFrame(m_pnlThumbs);
        frame->setObjectName(frameName);
        frame->setGeometry(left, 16, 65, 65);
        frame->setFrameShape(QFrame::Box);
        auto* image = new PictureView(frame);
        image->setObjectName(imageName);
        image->setGeometry(2, 2, 61, 61);
        image->setStretched(true);
        auto* label = makeLabel(m_pnlThumbs, "", caption, {left, 2, 65, 14}, Qt::red);
        label->setAlignment(Qt::AlignCenter);
        return image;
    };
    m_imGrad = thumbnail("frGrad", "imGrad", "Gradient", 2);
    m_imBuffer = thumbnail("frBuffer", "imBuffer", "Buffer", 70);
    auto* thumbsCaption = makeLabel(m_pnlThumbs, "lblThumbs", "Thumbnails", {2, 84, 133, 16}, Qt::red);
    thumbsCaption->setAlignment(Qt::AlignCenter);

    m_tree = new EffectTree(client);
    m_tree->setObjectName("TreeView1");
    m_tree->setGeometry(8, 144, 137, 129);
    QFont treeFont("Comic Sans MS");
    treeFont.setStyleHint(QFont::SansSerif);
    // Size is in pixels, so it stays 9 whatever the screen's resolution; SansSerif picks a
    // fallback if the family is missing.
    treeFont.setPixelSize(9);
    m_tree->setFont(treeFont);
    QPalette treePalette = m_tree->palette();
    treePalette.setColor(QPalette::Base, Qt::white);
    treePalette.setColor(QPalette::Text, Qt::red);
    m_tree->setPalette(treePalette);
    connect(m_tree, &EffectTree::nodePressed, this, &MainWindow::treeNodePressed);
    // A double click or Enter executes the current effect through runCommand.
    connect(m_tree, &EffectTree::doubleClicked, this, [this] { runCommand([this] { m_editor.execute(); }); });

    makeLabel(client, "Label5", "W:", {11, 274, 17, 13}, Qt::blue);
    m_lWidth = makeLabel(client, "lWidth", "256", {28, 274, 28, 13}, Qt::red);
    m_lWidth->setToolTip("Current Width of Image");
    makeLabel(client, "Label6", "H:", {56, 274, 15, 13}, Qt::blue);
    m_lHeight = makeLabel(client, "lHeight", "256", {71, 274, 30, 13}, Qt::red);
    m_lHeight->setToolTip("Current Height of Image");

    m_btnExpand = makeFlatButton(client, "btnExpand", "E", {128, 276, 17, 17}, "Expand or Collapse Tree");
    // The button's own text, E or C, holds whether the next click expands or collapses.
    connect(m_btnExpand, &QToolButton::clicked, this, &MainWindow::expandClicked);

    m_btnExecute = new QPushButton("Execute", client);
    m_btnExecute->setObjectName("btnExecute");
    m_btnExecute->setGeometry(8, 296, 44, 17);
    m_btnExecute->setToolTip("Execute currently selected effect");
    connect(m_btnExecute, &QPushButton::clicked, this, [this] { runCommand([this] { m_editor.execute(); }); });

    m_lblEfct = makeLabel(client, "lblEfct", "", {56, 297, 100, 15}, Qt::red);

    // The panel holds the editor's panel model by reference, so what it writes back is what
    // Execute reads.
    m_pnlInput = new EffectPanel(m_editor.panel(), client);
    // Its height includes the Preview and seed rows.
    m_pnlInput->setGeometry(8, 320, 137, EffectPanel::height);
    connect(m_pnlInput, &EffectPanel::usePeaksClicked, this, [this](bool checked) {
        // Applied outside runCommand, then followed by a full refresh.
        m_editor.setUsePeaks(checked);
        refresh();
    });
    connect(m_pnlInput, &EffectPanel::defaultClicked, this, [this] { runCommand([this] { m_editor.restoreDefaults(); }); });
    connect(m_pnlInput, &EffectPanel::scrollUpDown, this, [this](UpDown::Button button) {
        // Next maps to Up on the vertical pair and to Right on the horizontal one.
        auto direction = button == UpDown::Button::Next ? ScrollDirection::Up : ScrollDirection::Down;
        runCommand([this, direction] { m_editor.scroll(direction); });
    });
    connect(m_pnlInput, &EffectPanel::scrollLeftRight, this, [this](UpDown::Button button) {
        auto direction = button == UpDown::Button::Next ? ScrollDirection::Right : ScrollDirection::Left;
        runCommand([this, direction] { m_editor.scroll(direction); });
    });
}

void MainWindow::buildPictureArea(QWidget* client)
{
    m_pictureArea = new QScrollArea(client);
    m_pictureArea->setObjectName("sbPicture");
    m_pictureArea->setFrameShape(QFrame::NoFrame);
    // The scroll area does not resize the picture frame; layOutPicture sets its size.
    m_pictureArea->setWidgetResizable(false);
    // A picture smaller than the area sits in its middle.
    m_pictureArea->setAlignment(Qt::AlignCenter);
    // Nothing is painted behind the frame, so the grey client shows around it.
    m_pictureArea->viewport()->setAutoFillBackground(false);
    m_pictureArea->setAutoFillBackground(false);

    // Created without a parent; setWidget gives it to the scroll area.
    m_pnlSine = new QFrame;
    m_pnlSine->setObjectName("pnlSine");
    m_pnlSine->setFrameShape(QFrame::NoFrame);
    m_pnlSine->setAutoFillBackground(true);
    m_pictureArea->setWidget(m_pnlSine);

    m_imSine = new PictureView(m_pnlSine);
    m_imSine->setObjectName("imSine");
    m_imSine->move(0, 0);
    m_liveCopy = new LiveCopyMark(m_pnlSine);
    m_liveCopy->setObjectName("liveCopy");
    m_liveCopy->hide();
    connect(m_imSine, &PictureView::mouseMoved, this, [this](QMouseEvent* event) { showPointerStatus(event->position().toPoint()); });
    // Events of the picture view also pass through this window's eventFilter.
    m_imSine->installEventFilter(this);

    // The overlay lies on the viewport over the picture view; a committed paste redraws the
    // window.
    m_pPaste = new PasteOverlay(m_editor, m_pictureArea->viewport(), m_imSine);
    connect(m_pPaste, &PasteOverlay::committed, this, &MainWindow::refresh);
}

void MainWindow::refresh()
{
    const Document& doc = m_editor.doc();
    // The view gets the shown picture first, so layOutPicture sizes the frame to it.
    m_imSine->setPicture(doc.shown);
    layOutPicture();
    m_lWidth->setText(QString::number(doc.sizeLabels.width));
    m_lHeight->setText(QString::number(doc.sizeLabels.height));

    m_pnlInput->refresh();
    m_tree->highlightEffect(m_editor.curEffect());
    m_lblEfct->setText(QString::fromStdString(m_editor.panel().lblEfct));
    // Shrinks or grows to fit the effect's caption.
    m_lblEfct->adjustSize();

    const MenuStates& menus = m_editor.menus();
    // Paste and merge commands are enabled only when the editor's menu states say they apply.
    m_pastetoImage1->setEnabled(menus.pasteGradientToImage);
    m_mergewithImage1->setEnabled(menus.mergeGradientWithImage);
    m_pasteBuffertoImage1->setEnabled(menus.pasteBufferToImage);
    m_mergeBufferwithImage1->setEnabled(menus.mergeBufferWithImage);
    m_copyBuffertoClipboard1->setEnabled(menus.copyBufferToClipboard);

    const Thumbnails& thumbnails = m_editor.thumbnails();
    m_imGrad->setPicture(thumbnails.gradient);
    // The gradient thumbnail may be hidden; the buffer thumbnail always stays visible.
    m_imGrad->setVisible(thumbnails.gradientVisible);
    m_imBuffer->setPicture(thumbnails.buffer);

    paintSwatch(m_sPen, m_editor.penColor());
    paintSwatch(m_sBrush, m_editor.brushColor());

    showPictureStatus();
    showHistory();
    // Both are told after the widgets show the new state; the preview compares against what it
    // last saw, so refreshes that changed nothing start no job.
    m_tools->pictureChanged();
    m_preview->editorChanged();
    const QPoint pointer = m_imSine->mapFromGlobal(QCursor::pos());
    // The status shows the pointer only while it is over the picture, so a change of picture size
    // updates it without a mouse move.
    showPointerStatus(m_imSine->rect().contains(pointer) ? std::optional(pointer) : std::nullopt);
}

void MainWindow::runCommand(const std::function<void()>& command)
{
    try {
        command();
    } catch (const Error& error) {
        // The window shows the editor's state as the command left it before the error box appears;
        // refresh runs again after the catch.
        refresh();
        showErrorBox(this, error);
    } catch (const std::bad_alloc&) {
        refresh();
        showErrorBox(this, "Out of memory");
    }
    refresh();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Unless m_exitWithoutPrompt is set, the editor's closeQuery decides whether the window may
    // close.
    if (m_exitWithoutPrompt || m_editor.closeQuery()) {
        event->accept();
    } else {
        event->ignore();
        // The close was refused; refresh shows whatever the query left.
        refresh();
    }
}

void MainWindow::keyPressEvent(QKeyEvent* event)
{
    // Escape only cancels text placement and a paste in progress; every other key goes to the base
    // class.
    if (event->key() != Qt::Key_Escape) {
        QMainWindow::keyPressEvent(event);
        return;
    }
    m_tools->cancelText();
    m_pPaste->cancel();
}

void MainWindow::treeNodePressed(QTreeWidgetItem* item)
{
    // A null item gives ID 0 and an empty label.
    m_editor.selectFromTree(EffectTree::effectIdOf(item), item ? item->text(0).toStdString() : std::string());
    refresh();
}

void MainWindow::expandClicked()
{
    if (m_btnExpand->text() == "E") {
        m_tree->expandAll();
        m_btnExpand->setText("C");
    } else {
        m_tree->collapseAll();
        m_btnExpand->setText("E");
    }
}

} // namespace cpx
