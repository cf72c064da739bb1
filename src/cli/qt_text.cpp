/*
 * Brings up QGuiApplication lazily, on the offscreen platform, at the first text request. Every
 * measure or draw first checks that the font family, or one of its substitutes, is installed, then
 * calls the shared text code. The application lives as long as the QtText object.
 */
#include "qt_text.h"

#include "error.h"
#include "widgets/fonts.h"
#include "widgets/text_render.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>

namespace cpx::cli {

namespace {

// Qt keeps pointers to these for the application's life.
int argumentCount = 3;
// An argv-style array ending in nullptr; argumentCount excludes the terminator.
char programArgument[] = "chromaplex-cli";
char platformOption[] = "-platform";
char platformName[] = "offscreen";
char* arguments[] = {programArgument, platformOption, platformName, nullptr};

// Qt's own notes (about a missing runtime folder, say) are no business of a batch run.
void quietMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    // Only fatal messages reach Qt's own output; everything else is dropped.
    if (type == QtFatalMsg)
        qt_message_output(type, {}, message);
}

} // namespace

QtText::QtText() = default;
QtText::~QtText() = default;

void QtText::needFont(const std::string& family)
{
    if (!m_application) {
        // Installed before the application starts, so start-up messages are quieted too.
        qInstallMessageHandler(quietMessages);
        m_application = std::make_unique<QGuiApplication>(argumentCount, arguments);
        // Substitutes are installed before any font is looked up, so the substitute check below
        // can see them.
        installFontSubstitutes();
    }
    const QString name = QString::fromStdString(family);
    if (QFontDatabase::hasFamily(name))
        return;
    // A missing family is still accepted when one of its substitutes is installed.
    for (const QString& substitute : QFont::substitutes(name))
        if (QFontDatabase::hasFamily(substitute))
            return;
    throw Error("the font '" + family + "' is not installed on this machine");
}

Size QtText::extent(const TextStyle& style, const std::string& text)
{
    needFont(style.fontName);
    return textExtentOf(style, text);
}

void QtText::draw(Bitmap& target, int x, int y, const TextStyle& style, const std::string& text)
{
    needFont(style.fontName);
    drawTextOn(target, x, y, style, text);
}

} // namespace cpx::cli
