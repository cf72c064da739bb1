// Draws the editor's real window on the offscreen platform as a user would leave it after a
// few effects, and saves it as a PNG: the screenshot of the software centre's description and
// the README. Run by the build.

#include "app/main_window.h"
#include "catalogue/gradient_state.h"
#include "codecs/picture_file.h"
#include "editor/buffer_commands.h"
#include "numeric/random.h"
#include "widgets/error_box.h"
#include "widgets/fonts.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPoint>
#include <QRect>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <cstdio>

namespace {

// A click on an effect's label in the tree, as the mouse makes it.
void clickEffect(QTreeWidget* tree, const QString& group, const QString& label)
{
    tree->expandItem(tree->findItems(group, Qt::MatchExactly).value(0));
    QTreeWidgetItem* node = tree->findItems(label, Qt::MatchExactly | Qt::MatchRecursive).value(0);
    tree->scrollToItem(node);
    const QRect rect = tree->visualItemRect(node);
    const QPoint point = rect.topLeft() + QPoint(4, rect.height() / 2);
    const QPoint global = tree->viewport()->mapToGlobal(point);
    QMouseEvent press(QEvent::MouseButtonPress, point, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, point, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &press);
    QApplication::sendEvent(tree->viewport(), &release);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_screenshot OUTPUT.png (on the offscreen platform)\n");
        return 2;
    }
    QApplication app(argc, argv);
    cpx::installFontSubstitutes();
    QApplication::setApplicationName(cpx::applicationTitle);
    // The same clouds on every build.
    cpx::randomGenerator().setFixedClock(20260101);
    cpx::randomGenerator().setSeed(20260101);

    cpx::MainWindow window;
    window.show();
    QApplication::processEvents();
    cpx::Editor& editor = window.editor();

    // A picture that fills the picture area: plasma clouds, kept in the Buffer, coloured by
    // the start gradient, then twisted from the effect tree with a looseness typed into the
    // panel.
    QTemporaryDir folder;
    const std::string start = folder.filePath("start.bmp").toStdString();
    cpx::writePictureFile(start, cpx::Bitmap(480, 400), cpx::PictureFormat::Bmp);
    window.runCommand([&] { editor.openFile(start); });
    window.runCommand([&] { editor.runFromMenu(506); });
    window.runCommand([&] { cpx::commands::copyImageToBuffer(editor); });
    cpx::useGradientOption(editor.gradient(), *cpx::parseGradientOption(cpx::defaultGradientOption));
    window.runCommand([&] { editor.runFromMenu(503); });
    clickEffect(window.findChild<QTreeWidget*>("TreeView1"), "Distortions", "Twist");
    QApplication::processEvents();
    auto* looseness = window.findChild<QLineEdit*>("eAmtMain");
    looseness->selectAll();
    looseness->insert("60"); // as typed, unlike setText
    window.findChild<QPushButton*>("btnExecute")->click();
    QApplication::processEvents();

    if (!window.grab().save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "make_screenshot: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
