#include "app/main_window.h"

#include "editor/buffer_commands.h"
#include "widgets/picture_view.h"

#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QScrollArea>
#include <QTimer>

#include <optional>

namespace cpx {

namespace {

// The one local file a drag brings; nothing for several files or for other data.
std::optional<std::string> draggedFile(const QMimeData* data)
{
    if (!data || !data->hasUrls())
        return std::nullopt;
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.front().isLocalFile())
        return std::nullopt;
    return QFile::encodeName(urls.front().toLocalFile()).toStdString();
}

// The file is only read, so a drop is always taken as a copy: a source told Move would delete
// its file. A source that offers no copy is refused.
bool takeAsCopy(QDropEvent* event)
{
    if (!(event->possibleActions() & Qt::CopyAction))
        return false;
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return true;
}

} // namespace

MainWindow::DropPlace MainWindow::dropPlaceAt(QPoint point) const
{
    auto over = [this, point](const QWidget* widget) { return widget->rect().contains(widget->mapFrom(this, point)); };
    // The Buffer thumbnail with its frame; the picture with the room around it.
    if (over(m_imBuffer->parentWidget()))
        return DropPlace::Buffer;
    if (over(m_pictureArea))
        return DropPlace::Picture;
    return DropPlace::None;
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    // Accepted for any one file, so that the moves that follow decide by the place.
    if (!draggedFile(event->mimeData()) || !takeAsCopy(event))
        event->ignore();
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event)
{
    if (!draggedFile(event->mimeData()) || dropPlaceAt(event->position().toPoint()) == DropPlace::None || !takeAsCopy(event))
        event->ignore();
}

void MainWindow::dropEvent(QDropEvent* event)
{
    std::optional<std::string> file = draggedFile(event->mimeData());
    const DropPlace place = dropPlaceAt(event->position().toPoint());
    if (!file || place == DropPlace::None || !takeAsCopy(event)) {
        event->ignore();
        return;
    }
    // The program the file came from waits until the drop ends; an error box must not keep it.
    QTimer::singleShot(0, this, [this, path = *file, place] {
        runCommand([this, &path, place] {
            if (place == DropPlace::Picture)
                m_editor.openFile(path);
            else
                commands::loadBufferFromFile(m_editor, path);
        });
    });
}

} // namespace cpx
