#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

namespace cpx {

class PictureView;
class TextureDialog;

// The Map Texture dialog: loads a texture from a file or takes the Buffer, and shows the
// texture squeezed into its preview. The texture itself is the editor's; the buttons change it
// at once, whether the dialog is then confirmed or not.
class MapTextureDialog : public QDialog {
    Q_OBJECT
public:
    explicit MapTextureDialog(QWidget* parent = nullptr);

    // Shows the dialog modally on the editor's texture; true for OK.
    bool execOn(TextureDialog& dialog);

private:
    void bLoadTexurClick();
    void bUseBufrClick();
    void showTexture();

    TextureDialog* m_dialog = nullptr;

    QPushButton* m_bLoadTexur = nullptr;
    QPushButton* m_bUseBufr = nullptr;
    QLabel* m_label2 = nullptr;
    QFrame* m_bevel1 = nullptr;
    PictureView* m_imTexture = nullptr;
    QLabel* m_label1 = nullptr;
    QPushButton* m_bitBtn1 = nullptr;
    QPushButton* m_bitBtn2 = nullptr;
};

} // namespace cpx
