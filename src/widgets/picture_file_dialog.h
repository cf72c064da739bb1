#pragma once

#include <QString>

#include <optional>

class QWidget;

namespace cpx {

// The picture file dialogs: Qt's own file dialog with a preview of the selected picture
// beside the file list. Texture is Map Texture's own open dialog, BMP and JPEG in one entry.
enum class PictureDialogKind { Open, Save, Texture };
std::optional<QString> choosePictureFile(QWidget* parent, PictureDialogKind kind);

} // namespace cpx
