#pragma once

#include "catalogue/host.h"

#include <memory>
#include <string>

class QGuiApplication;

namespace cpx::cli {

// Text through Qt's fonts, drawn by the same code as the window's. Qt starts on the offscreen
// platform at the first text, so the command line needs no display and no Qt until then.
class QtText {
public:
    QtText();
    ~QtText();
    QtText(const QtText&) = delete;
    QtText& operator=(const QtText&) = delete;

    // Both raise an error naming a font the machine does not have.
    Size extent(const TextStyle& style, const std::string& text);
    void draw(Bitmap& target, int x, int y, const TextStyle& style, const std::string& text);

private:
    void needFont(const std::string& family);

    std::unique_ptr<QGuiApplication> m_application;
};

} // namespace cpx::cli
