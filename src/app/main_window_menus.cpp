/*
 * Builds the menu bar's menus and ties each item to an editor action. Most items go through
 * addItem, which names the action and routes its trigger through runCommand, so a failing command
 * reaches the error box and the window then shows the state reached. buildMenus appends the menus
 * in a fixed order, and that order is their order on the bar. Actions whose enabled state changes
 * later are kept in members. The Paste submenu and Paste Clipboard to Buffer are enabled from the
 * host's clipboard check each time their menu opens.
 */
#include "app/main_window.h"

#include "about/about_window.h"
#include "catalogue/catalogue.h"
#include "compose/paste_overlay.h"
#include "desktop/linux_desktop.h"
#include "editor/buffer_commands.h"
#include "editor/paste_commands.h"
#include "editor/tools.h"
#include "editor/wallpaper.h"
#include "recipe/history.h"
#include "recipe/recipe_export.h"

#include <QAction>
#include <QActionGroup>
#include <QMenuBar>

namespace cpx {

// The handler is copied into the connected lambda. An empty handler leaves the item unconnected,
// for callers that wire it themselves.
QAction* MainWindow::addItem(QMenu* menu, const char* name, const QString& caption, const std::function<void()>& handler)
{
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    if (handler)
        connect(action, &QAction::triggered, this, [this, handler] { runCommand(handler); });
    return action;
}

// The menus appear on the bar in call order, so View lands after Help. buildViewMenu reads
// m_pictureArea and m_pnlSine and builds the history dock, so the picture area must exist before
// this runs.
void MainWindow::buildMenus()
{
    buildFileMenu();
    buildEditMenu();
    buildGradientMenu();
    buildBufferMenu();
    buildImageMenu();
    buildEffectsMenu();
    buildPenMenu();
    buildHelpMenu();
    buildViewMenu();
}

void MainWindow::buildFileMenu()
{
    QMenu* menu = menuBar()->addMenu("&File");
    menu->setObjectName("File1");
    // New's font is made bold.
    QAction* newItem = addItem(menu, "New1", "&New", [this] { m_editor.newPicture(); });
    QFont bold = newItem->font();
    bold.setBold(true);
    newItem->setFont(bold);
    addItem(menu, "Open1", "&Open", [this] { m_editor.open(); });
    addItem(menu, "SaveAs1", "&Save As...", [this] { m_editor.saveAs(); });
    menu->addSeparator()->setObjectName("N1");
    // Exit skips addItem and runCommand. The flag is set before close(), so it is already true
    // when closeEvent runs inside that call.
    QAction* exitItem = menu->addAction("E&xit");
    exitItem->setObjectName("Exit1");
    connect(exitItem, &QAction::triggered, this, [this] {
        m_exitWithoutPrompt = true;
        close();
    });
    menu->addSeparator()->setObjectName("N51");
    // Export Recipe sits below a second separator, apart from the file commands.
    addItem(menu, "ExportRecipe1", "Export &Recipe...", [this] { commands::exportRecipe(m_editor); });
}

void MainWindow::buildEditMenu()
{
    QMenu* menu = menuBar()->addMenu("&Edit");
    menu->setObjectName("Edit1");
    // Ctrl+Z undoes the last step.
    QAction* undo = addItem(menu, "Undo1", "&Undo", [this] { m_editor.undo(); });
    undo->setShortcut(QKeySequence("Ctrl+Z"));
    menu->addSeparator()->setObjectName("N2");
    addItem(menu, "Copy1", "&Copy", [this] { commands::copyImage(m_editor); })->setShortcut(QKeySequence("Ctrl+C"));
    m_paste1 = menu->addMenu("&Paste");
    m_paste1->setObjectName("Paste1");
    // As Selection only starts the paste overlay. The picture changes later, when the overlay's
    // paste is placed.
    addItem(m_paste1, "AsSelection1", "As &Selection", [this] { m_pPaste->start(); });
    addItem(m_paste1, "ReplaceImage1", "Re&place Image", [this] { commands::replaceImage(m_editor); })->setShortcut(QKeySequence("Ctrl+V"));
    addItem(m_paste1, "Transparent1", "&Transparent", [this] { commands::transparentPaste(m_editor); });
    menu->addSeparator()->setObjectName("N3");
    addItem(menu, "Reset1", "&Reset", [this] { m_editor.reset(); });
    menu->addSeparator()->setObjectName("N50");
    // Step Back and Step Forward act on the history the editor holds. They are kept in members so
    // that showHistory can enable each one as the history allows.
    m_stepBack = addItem(menu, "StepBack1", "Step &Back", [this] { m_editor.history()->stepBack(m_editor); });
    m_stepBack->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    m_stepForward = addItem(menu, "StepForward1", "Step &Forward", [this] { m_editor.history()->stepForward(m_editor); });
    m_stepForward->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Z));
    addItem(menu, "CopyCommandLine1", "Copy Co&mmand Line", [this] { commands::copyCommandLine(m_editor); })
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    // The Paste submenu's state is checked only when Edit opens, not when the clipboard changes.
    connect(menu, &QMenu::aboutToShow, this, [this] { m_paste1->setEnabled(m_host.clipboardHasPicture()); });
}

void MainWindow::buildGradientMenu()
{
    QMenu* menu = menuBar()->addMenu("&Gradient");
    menu->setObjectName("Gradient1");
    addItem(menu, "Design1", "&Design...", [this] { m_editor.designGradient(); });
    // Kept in members so their enabled state can be set after the menus are built.
    m_pastetoImage1 = addItem(menu, "PastetoImage1", "&Paste to Image", [this] { m_editor.pasteGradientToImage(); });
    m_mergewithImage1 = addItem(menu, "MergewithImage1", "&Merge with Image...", [this] { m_editor.mergeGradientWithImage(); });
}

void MainWindow::buildBufferMenu()
{
    QMenu* menu = menuBar()->addMenu("&Buffer");
    menu->setObjectName("Buffer1");
    addItem(menu, "CopyImagetoBuffer1", "&Copy Image to Buffer", [this] { commands::copyImageToBuffer(m_editor); });
    m_pasteBuffertoImage1 = addItem(menu, "PasteBuffertoImage1", "&Paste Buffer to Image", [this] { commands::pasteBufferToImage(m_editor); });
    m_mergeBufferwithImage1 = addItem(menu, "MergeBufferwithImage1", "&Merge Buffer with Image...", [this] { m_editor.mergeBufferWithImage(); });
    menu->addSeparator()->setObjectName("N4");
    addItem(menu, "LoadBufferfromFile1", "&Load Buffer from File..", [this] { commands::loadBufferFromFile(m_editor); });
    m_copyBuffertoClipboard1 = addItem(menu, "CopyBuffertoClipboard1", "Cop&y Buffer to Clipboard",
                                       [this] { commands::copyBufferToClipboard(m_editor); });
    m_pasteClipboardtoBuffer1 = addItem(menu, "PasteClipboardtoBuffer1", "P&aste Clipboard to Buffer",
                                        [this] { commands::pasteClipboardToBuffer(m_editor); });
    // As with Edit > Paste, the check runs each time the Buffer menu opens.
    connect(menu, &QMenu::aboutToShow, this, [this] { m_pasteClipboardtoBuffer1->setEnabled(m_host.clipboardHasPicture()); });
}

void MainWindow::buildImageMenu()
{
    QMenu* menu = menuBar()->addMenu("&Image");
    menu->setObjectName("Image1");
    // A LinuxDesktop is made for each use, with the window passed to it, and lives only for this
    // call.
    addItem(menu, "TestWallpaper1", "&Test Wallpaper", [this] {
        LinuxDesktop desktop(this);
        testWallpaper(m_editor.doc(), desktop);
    });
    QMenu* seamless = menu->addMenu("&Seamless...");
    seamless->setObjectName("Seamless1");
    QMenu* edgeMerge = seamless->addMenu("Edge &Merge...");
    edgeMerge->setObjectName("EdgeMerge1");
    // Each Edge Merge item runs the same command with one value, which matches the denominator in
    // its caption: 16, 8 or 4.
    addItem(edgeMerge, "N1161", "1/1&6", [this] { m_editor.run(edgeMergeCommand(), {16}); });
    addItem(edgeMerge, "N181", "1/&8", [this] { m_editor.run(edgeMergeCommand(), {8}); });
    addItem(edgeMerge, "N141", "1/&4", [this] { m_editor.run(edgeMergeCommand(), {4}); });
    addItem(seamless, "N4WayFlip1", "4 Way &Flip", [this] { m_editor.run(fourWayFlipCommand(), {}); });
    // The lambdas hold a reference to the returned EffectInfo. The object behind it must therefore
    // outlive the menu, and its name and caption also label the item.
    const EffectInfo& offsetHalf = offsetHalfCommand();
    addItem(seamless, offsetHalf.menuItem, offsetHalf.menuCaption, [this, &offsetHalf] { m_editor.run(offsetHalf, {}); });
    const EffectInfo& makeTileable = makeTileableCommand();
    // Make Tileable gets the values that valuesFromArguments builds from no arguments, rather than
    // an empty list.
    addItem(seamless, makeTileable.menuItem, makeTileable.menuCaption,
            [this, &makeTileable] { m_editor.run(makeTileable, valuesFromArguments(makeTileable, {}, false, {})); });
}

void MainWindow::buildEffectsMenu()
{
    QMenu* effects = menuBar()->addMenu("Effects");
    effects->setObjectName("Effects1");
    // Each group's submenu takes every catalogue entry whose hundreds digit is the group's index
    // plus one. Group 0 takes ids 100–199, and id 245 gives 245 / 100 = 2, so it goes to group 1.
    // The whole catalogue is scanned for each group, and items keep catalogue order.
    for (const EffectGroupInfo& group : effectGroups()) {
        QMenu* submenu = effects->addMenu(group.label);
        submenu->setObjectName(group.menuItem);
        for (const EffectInfo& info : effectCatalogue()) {
            if (info.id / 100 != static_cast<int>(group.group) + 1)
                continue;
            const int id = info.id;
            // Only the id is captured, and runFromMenu finds the effect from it when the item
            // fires.
            QAction* item = addItem(submenu, info.menuItem, info.menuCaption, [this, id] { m_editor.runFromMenu(id); });
            // An item gets a shortcut only when its shortcut text has at least one character.
            if (*info.shortcut)
                item->setShortcut(QKeySequence(info.shortcut));
        }
    }
}

void MainWindow::buildPenMenu()
{
    QMenu* menu = menuBar()->addMenu("Pen");
    menu->setObjectName("Pen1");
    // The exclusive group keeps exactly one mode checked. Each item's data is its index in
    // penModes(), and index 0 starts checked. No trigger handler is connected here.
    m_penModes = new QActionGroup(this);
    m_penModes->setExclusive(true);
    int index = 0;
    for (const PenMode& mode : penModes()) {
        QAction* item = menu->addAction(mode.caption);
        item->setObjectName(mode.menuItem);
        item->setCheckable(true);
        item->setData(index);
        item->setChecked(index == 0);
        m_penModes->addAction(item);
        ++index;
    }
}

void MainWindow::buildHelpMenu()
{
    QMenu* menu = menuBar()->addMenu("&Help");
    menu->setObjectName("Help1");
    // The About window is run modally with exec(), outside runCommand's error handling path only
    // in that it throws nothing back here.
    addItem(menu, "About1", "&About", [this] { m_about->exec(); });
}

} // namespace cpx
