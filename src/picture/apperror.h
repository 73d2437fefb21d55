#pragma once

#include <QString>
#include <exception>
#include <string>

namespace sleevo {

// An error raised by a command, carrying the program's message text. It ends the
// command and every command that called it; the outermost dispatch shows it.
class AppError : public std::exception {
public:
    explicit AppError(QString message);
    const QString &message() const { return mMessage; }
    const char *what() const noexcept override { return mUtf8.c_str(); }

private:
    QString mMessage;
    std::string mUtf8;
};

// The default error report's text: a full stop is added when the message's last
// character has a code above that of the full stop.
QString errorReportText(const QString &message);

} // namespace sleevo
