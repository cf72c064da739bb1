#pragma once

#include <QString>

class QWidget;

namespace cpx {

class Error;

inline constexpr const char* applicationTitle = "Chromaplex";

// The standard error box: the application title, an error icon, OK, and the message with a
// full stop added by the usual rule. Details, where given, are offered behind the box's
// "Show Details..." button.
void showErrorBox(QWidget* parent, const QString& message, const QString& details = {});
// The error's message and details; the file it is about, where it has one, shows under the
// message.
void showErrorBox(QWidget* parent, const Error& error);

} // namespace cpx
