#pragma once

#include <QtCore/QString>

#include <exception>

namespace zelmora {

// The text of a caught failure for a log line: what() of a standard exception, else
// "unknown error".
QString errorText(const std::exception_ptr& error);

}  // namespace zelmora
