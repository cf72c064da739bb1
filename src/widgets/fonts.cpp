/*
 * Registers substitute families for the two fonts the windows name, and builds the standard
 * 8-point font.
 */
#include "widgets/fonts.h"

#include <QFont>
#include <QStringList>

namespace cpx {

void installFontSubstitutes()
{
    QFont::insertSubstitutions("MS Sans Serif", QStringList{"Liberation Sans", "Arimo", "Nimbus Sans", "DejaVu Sans"});
    QFont::insertSubstitutions("Comic Sans MS", QStringList{"Comic Neue", "Liberation Sans", "DejaVu Sans"});
}

QFont standardFont()
{
    QFont font("MS Sans Serif");
    // If neither the named font nor any substitute is installed, the style hint still steers Qt to
    // a sans-serif face.
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(8);
    return font;
}

} // namespace cpx
