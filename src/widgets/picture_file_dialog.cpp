#include "widgets/picture_file_dialog.h"

#include "codecs/picture_file.h"
#include "error.h"
#include "widgets/qt_bitmap.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace cpx {

namespace {

// PNG comes last, after the filters every dialog had before it.
const char* const openFilter =
    "BMP,JPG(*.bmp,*.jpg) (*.jpg *.bmp);;JPEG Image File (*.jpg) (*.jpg);;Bitmaps (*.bmp) (*.bmp);;PNG Image File (*.png) (*.png)";
const char* const textureFilter = "BMP,JPG (*.bmp;*.jpg) (*.bmp *.jpg);;PNG Image File (*.png) (*.png)";
const char* const saveFilter =
    "JPG,BMP(*.jpg,*.bmp) (*.jpg *.bmp);;JPEG Image File (*.jpg) (*.jpg);;Bitmaps (*.bmp) (*.bmp);;PNG Image File (*.png) (*.png)";

// Files larger than this are not previewed: reading them would stall the dialog.
constexpr qint64 largestPreviewedFile = 256LL << 20;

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
        layout->addWidget(m_picture);
        layout->addWidget(m_caption);
        layout->addStretch();
    }

    void show(const QString& path)
    {
        m_picture->clear();
        m_caption->clear();
        QFileInfo info(path);
        if (!info.isFile() || info.size() > largestPreviewedFile)
            return;
        try {
            Bitmap picture = readPictureFile(path.toStdString());
            QImage image = imageView(picture).scaled(m_picture->size() - QSize(4, 4), Qt::KeepAspectRatio, Qt::SmoothTransformation);
            m_picture->setPixmap(QPixmap::fromImage(image));
            m_caption->setText(QString("%1 x %2").arg(picture.width()).arg(picture.height()));
        } catch (const Error& error) {
            m_caption->setText(QString::fromStdString(error.what()));
            m_caption->setWordWrap(true);
        }
    }

private:
    QLabel* m_picture;
    QLabel* m_caption;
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
    dialog.setNameFilter(kind == PictureDialogKind::Texture ? textureFilter : opening ? openFilter : saveFilter);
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
