/*
 * Modal dialog over a TextureDialog object that holds the editor's texture. execOn() attaches that
 * object for the length of one exec(), centres the dialog on its screen and detaches the object
 * afterwards. The two texture buttons call into the object and then refresh the stretched preview
 * from its texture. OK and Cancel only close the dialog with accept or reject.
 */
#include "compose/map_texture_dialog.h"

#include "catalogue/texture_dialog.h"
#include "error.h"
#include "widgets/error_box.h"
#include "widgets/fonts.h"
#include "widgets/picture_file_dialog.h"
#include "widgets/picture_view.h"

#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace cpx {

namespace {

// Red text, readable on the dialog's black background.
QLabel* redLabel(QWidget* parent, const char* name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::red);
    label->setPalette(palette);
    return label;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text, QRect place)
{
    auto* result = new QPushButton(text, parent);
    result->setObjectName(name);
    result->setGeometry(place);
    return result;
}

} // namespace

MapTextureDialog::MapTextureDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName("fTexture");
    setWindowTitle("Map Texture");
    setFont(standardFont());
    setFixedSize(303, 203);
    // Removes the title-bar help button.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::black);
    setPalette(palette);

    m_bLoadTexur = button(this, "bLoadTexur", "Load New Texture...", {16, 8, 129, 25});
    m_bUseBufr = button(this, "bUseBufr", "Use Buffer as Texture", {16, 40, 129, 25});
    m_label2 = redLabel(this, "Label2",
                        "Textures must be grayscaled.  The image you select will be automatically converted to gray scale and "
                        "sized to match the current Image.");
    m_label2->setGeometry(14, 72, 130, 78);
    m_label2->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_label2->setWordWrap(true);

    m_bevel1 = new QFrame(this);
    m_bevel1->setObjectName("Bevel1");
    m_bevel1->setGeometry(160, 8, 121, 121);
    m_bevel1->setFrameShape(QFrame::Panel);
    m_bevel1->setFrameShadow(QFrame::Raised);
    m_imTexture = new PictureView(this);
    m_imTexture->setObjectName("imTexture");
    m_imTexture->setGeometry(168, 16, 105, 105);
    // Stretched so that a texture of any size fills the 105 by 105 preview.
    m_imTexture->setStretched(true);
    m_label1 = redLabel(this, "Label1", "Texture");
    m_label1->move(200, 136);
    m_label1->adjustSize();

    m_bitBtn1 = button(this, "BitBtn1", "OK", {58, 160, 75, 25});
    m_bitBtn1->setDefault(true);
    m_bitBtn2 = button(this, "BitBtn2", "Cancel", {170, 160, 75, 25});

    connect(m_bLoadTexur, &QPushButton::clicked, this, &MapTextureDialog::bLoadTexurClick);
    connect(m_bUseBufr, &QPushButton::clicked, this, &MapTextureDialog::bUseBufrClick);
    connect(m_bitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_bitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

bool MapTextureDialog::execOn(TextureDialog& dialog)
{
    // m_dialog is set only while exec runs; the handlers and showTexture check it for null.
    m_dialog = &dialog;
    showTexture();
    if (QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    const bool ok = exec() == QDialog::Accepted;
    m_dialog = nullptr;
    return ok;
}

void MapTextureDialog::bLoadTexurClick()
{
    if (!m_dialog)
        return;
    // When no file is chosen, nothing changes and the preview is not redrawn.
    std::optional<QString> path = choosePictureFile(this, PictureDialogKind::Texture);
    if (!path)
        return;
    // Load errors and running out of memory each show a message, and the preview is refreshed in
    // either case.
    try {
        m_dialog->loadTextureFile(path->toStdString());
    } catch (const Error& error) {
        showErrorBox(this, error);
    } catch (const std::bad_alloc&) {
        showErrorBox(this, "Out of memory");
    }
    showTexture();
}

void MapTextureDialog::bUseBufrClick()
{
    if (!m_dialog)
        return;
    m_dialog->useBuffer();
    showTexture();
}

void MapTextureDialog::showTexture()
{
    // With no attached object, the preview gets an empty Bitmap.
    m_imTexture->setPicture(m_dialog ? m_dialog->texture() : Bitmap());
}

} // namespace cpx
