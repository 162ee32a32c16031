/*
 * Settles which port a run opens, from the option's text or else the configured number, and words
 * the list of ports. from() ends in a COM number from 1 to 9, a pinned device under number 1, or
 * an error with the number left at 0. A COM name is looked for before the text is taken as a
 * device.
 */
#include "recorder/PortChoice.h"

#include <QRegularExpression>

namespace {

// A device of its own, taken as COM1.
PortChoice pinned(const QString& device) {
    PortChoice choice;
    choice.comNumber = 1;
    choice.pinnedDevice = device;
    return choice;
}

} // namespace

PortChoice PortChoice::from(const QString& option, int configured) {
    PortChoice choice;
    if (option.isEmpty()) {
        // The -1 for no setting and a number out of range end in the same error.
        if (configured >= 1 && configured <= 9)
            choice.comNumber = configured;
        else
            choice.error = QStringLiteral("no port given, and TORVIK has none chosen: name one "
                                          "with --port (--list-ports shows them)");
        return choice;
    }
    // The whole text has to match, so "com3:" is COM3 while "/dev/COM3" goes on as a device path.
    static const QRegularExpression comName(QStringLiteral("^COM([0-9]+):?$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = comName.match(option);
    if (match.hasMatch()) {
        // toInt() gives 0 for digits beyond the range of int, so these are refused like COM0.
        const int number = match.captured(1).toInt();
        if (number >= 1 && number <= 9) {
            choice.comNumber = number;
            return choice;
        }
#ifdef Q_OS_WIN
        // Past TORVIK's nine, the port Windows gives that name, as for any other device.
        if (number > 9)
            return pinned(QStringLiteral("COM%1").arg(number));
#endif
        choice.error = QStringLiteral("%1 is no port: TORVIK's ports are COM1 to COM9").arg(option);
        return choice;
    }
#ifdef Q_OS_WIN
    // Windows's own device names, as they stand (\\.\COM12).
    return pinned(option);
#else
    // A bare name is a device of /dev, as serial tools take it.
    return pinned(option.contains(QLatin1Char('/')) ? option : QStringLiteral("/dev/") + option);
#endif
}

// With every field filled, a line reads "D = L: USB serial, Maker, serial number 12 (TORVIK's
// COM1, COM3)".
QStringList portListLines(const QList<SerialPortEntry>& ports) {
    QStringList lines;
    for (const SerialPortEntry& port : ports) {
        QString line = port.device;
        if (port.location != port.device && !port.location.isEmpty())
            line += QStringLiteral(" = ") + port.location;
        // Collected first and joined later, so that an empty field leaves no stray comma and no
        // colon stands without text after it.
        QStringList about;
        for (const QString& text : {port.description, port.manufacturer})
            if (!text.isEmpty())
                about << text;
        if (!port.serialNumber.isEmpty())
            about << QStringLiteral("serial number ") + port.serialNumber;
        if (!about.isEmpty())
            line += QStringLiteral(": ") + about.join(QStringLiteral(", "));
        QStringList numbers;
        for (int n : port.comNumbers)
            numbers << QStringLiteral("COM%1").arg(n);
        if (!numbers.isEmpty())
            line += QStringLiteral(" (TORVIK's ") + numbers.join(QStringLiteral(", ")) + ')';
        lines << line;
    }
    return lines;
}
