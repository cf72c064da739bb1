#include "app/app_icon.h"

// The icons live in this static library, whose unreferenced parts the linker drops; the
// resource initialiser cannot be called from inside a namespace.
static void initAppResources()
{
    Q_INIT_RESOURCE(app);
}

namespace cpx {

QIcon applicationIcon()
{
    initAppResources();
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QString(":/icons/%1x%1.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace cpx
