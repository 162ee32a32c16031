#pragma once

#include <QString>
#include <cstring>
#include <exception>

// The general exception of the program: set-up errors of devices and I/O errors carry a fixed
// message that the application's error box shows as it stands.
class Exception : public std::exception {
public:
    explicit Exception(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}
    const QString& message() const { return message_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};

// A failed read or write of a file; the message names what went wrong.
class InOutError : public Exception {
public:
    using Exception::Exception;
};

// Raises the InOutError of an errno value, with the C library's text: the same on every system
// (qt_error_string expects a Windows error code there).
[[noreturn]] inline void raiseOsError(int error) {
    throw InOutError(QString::fromLocal8Bit(std::strerror(error)));
}
