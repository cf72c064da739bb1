#include "widgets/picture_file_dialog.h"

#include "codecs/byte_source.h"
#include "codecs/picture_file.h"
#include "error.h"
#include "widgets/qt_bitmap.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QThreadPool>
#include <QVBoxLayout>

#include <algorithm>

namespace cpx {

namespace {

// Every kind the editor reads comes first, selected when a dialog opens, so that no picture is
// hidden; the filters every dialog had before follow (for the BMP and JPEG it knew), then the
// own filter of every format that came later.
const char* const openHeritage = "BMP,JPG(*.bmp,*.jpg) (*.jpg *.bmp)";
const char* const textureHeritage = "BMP,JPG (*.bmp;*.jpg) (*.bmp *.jpg)";
const char* const saveHeritage = "JPG,BMP(*.jpg,*.bmp) (*.jpg *.bmp)";
// The older formats' own filters, in the order the dialogs had them; the texture dialog had none.
constexpr PictureFormat olderFormats[] = {PictureFormat::Jpeg, PictureFormat::Bmp};

QString nameFilters(PictureDialogKind kind)
{
    const bool texture = kind == PictureDialogKind::Texture;
    std::string filters = allPicturesFilter() + ";;" + (texture ? textureHeritage : kind == PictureDialogKind::Save ? saveHeritage : openHeritage);
    if (!texture)
        for (PictureFormat format : olderFormats)
            filters += ";;" + ownPictureFilter(pictureFormatRow(format));
    for (const PictureFormatRow& row : pictureFormats())
        if (std::find(std::begin(olderFormats), std::end(olderFormats), row.format) == std::end(olderFormats))
            filters += ";;" + ownPictureFilter(row);
    return QString::fromStdString(filters);
}

// The preview decodes at most this many pixels (48 MiB in 24 bits, more than a 5K picture);
// of a larger picture it shows the size its headers claim.
constexpr std::uint64_t previewPixelLimit = std::uint64_t{1} << 24;
// Files larger than this are not decoded for a preview.
constexpr std::uint64_t largestPreviewedFile = 256 << 20;
// The headers that give the size lie within a file's first bytes.
constexpr std::uint64_t headBytes = 1 << 20;

struct Preview {
    QImage image;
    QString caption;
};

// What the preview shows for a file, its picture fitted into `room`.
Preview decodePreview(const std::string& path, QSize room)
{
    auto sizeText = [](std::int64_t width, std::int64_t height) { return QString("%1 x %2").arg(width).arg(height); };
    try {
        std::uint64_t fileSize = 0;
        {
            FileSource file(path);
            fileSize = file.size();
            const std::optional<ClaimedSize> claim = claimedPictureSize(file.fetch(0, static_cast<std::size_t>(std::min(fileSize, headBytes))));
            if (claim && pictureSizeAllowed(claim->width, claim->height) && !pictureSizeAllowed(claim->width, claim->height, previewPixelLimit))
                return {{}, sizeText(claim->width, claim->height)};
        }
        if (fileSize > largestPreviewedFile)
            return {};
        const Bitmap picture = readPictureFile(path, previewPixelLimit);
        return {imageView(picture).scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation), sizeText(picture.width(), picture.height())};
    } catch (const Error& error) {
        return {{}, QString::fromStdString(error.what())};
    }
}

// Decodes the selected file on a thread of its own, so that a large or slow file never holds
// up the dialog; a decode whose file is no longer selected is dropped.
class PreviewPane : public QWidget {
public:
    explicit PreviewPane(QWidget* parent) : QWidget(parent)
    {
        setObjectName("pnlPreview");
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(6, 0, 0, 0);
        m_picture = new QLabel(this);
        m_picture->setObjectName("imPreview");
        m_picture->setFixedSize(160, 160);
        m_picture->setAlignment(Qt::AlignCenter);
        m_picture->setFrameShape(QFrame::StyledPanel);
        m_caption = new QLabel(this);
        m_caption->setObjectName("lblPreview");
        m_caption->setAlignment(Qt::AlignCenter);
        m_caption->setWordWrap(true);
        layout->addWidget(m_picture);
        layout->addWidget(m_caption);
        layout->addStretch();
        // One decode at a time: one still waiting when the selection moves on is dropped.
        m_decoder.setMaxThreadCount(1);
    }

    void show(const QString& path)
    {
        const std::uint64_t selection = ++m_selection;
        m_decoder.clear();
        m_picture->clear();
        m_caption->clear();
        if (!QFileInfo(path).isFile())
            return;
        const QSize room = m_picture->size() - QSize(4, 4);
        m_decoder.start([this, selection, path = path.toStdString(), room] {
            Preview preview = decodePreview(path, room);
            // The pane outlives this call: its pool waits for the decode before it goes.
            QMetaObject::invokeMethod(
                this, [this, selection, preview = std::move(preview)] { put(selection, preview); }, Qt::QueuedConnection);
        });
    }

private:
    void put(std::uint64_t selection, const Preview& preview)
    {
        if (selection != m_selection)
            return;
        if (!preview.image.isNull())
            m_picture->setPixmap(QPixmap::fromImage(preview.image));
        m_caption->setText(preview.caption);
    }

    QLabel* m_picture;
    QLabel* m_caption;
    std::uint64_t m_selection = 0;
    // Last, so that it is destroyed, waiting for a running decode, while the pane still is.
    QThreadPool m_decoder;
};

} // namespace

std::optional<QString> choosePictureFile(QWidget* parent, PictureDialogKind kind)
{
    bool opening = kind != PictureDialogKind::Save;
    QFileDialog dialog(parent);
    dialog.setObjectName(kind == PictureDialogKind::Texture ? "OPD1" : opening ? "OpenPictureDialog1" : "SavePictureDialog1");
    if (!opening)
        dialog.setWindowTitle("Save File As...");
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(opening ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(opening ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setNameFilter(nameFilters(kind));
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
        auto* preview = new PreviewPane(&dialog);
        grid->addWidget(preview, 0, grid->columnCount(), grid->rowCount(), 1);
        QObject::connect(&dialog, &QFileDialog::currentChanged, preview, [preview](const QString& path) { preview->show(path); });
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}

} // namespace cpx
