#pragma once

#include <QString>

class QWidget;

namespace cpx {

inline constexpr const char* applicationTitle = "Chromaplex";

// The standard error box: the application title, an error icon, OK, and the message with a
// full stop added by the usual rule.
void showErrorBox(QWidget* parent, const QString& message);

} // namespace cpx
