// The serial device's names: which device a COM number stands for, and the ports present, each
// under the name that stays the same across replugging.
#include "platform/serialport/QtSerialDevice.h"

#include "platform/FileLocations.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSerialPortInfo>

QString QtSerialDevice::devicePathFor(int comNumber) const {
    if (comNumber < 1)
        return {};
    if (const auto pin = pinned_.find(comNumber); pin != pinned_.end())
        return pin->second;
    const QString key = QStringLiteral("COM%1").arg(comNumber);
    const QString mapped = IniFile(iniPath_, defaultsIniPath_)
                               .readString(QStringLiteral("Ports"), key, QString())
                               .trimmed();
    if (!mapped.isEmpty())
        return mapped;
#ifdef Q_OS_WIN
    return key;
#else
    return QStringLiteral("/dev/ttyS%1").arg(comNumber - 1);
#endif
}

QString stableDevicePath(const QString& location, const QString& linkFolder) {
    const QString target = QFileInfo(location).canonicalFilePath();
    if (target.isEmpty())
        return location;
    const QDir links(linkFolder);
    for (const QFileInfo& link :
         links.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
        if (link.isSymLink() && link.canonicalFilePath() == target)
            return link.absoluteFilePath();
    }
    return location;
}

QList<SerialPortEntry> QtSerialDevice::presentPorts() const {
#ifdef Q_OS_WIN
    // "COM3", "com3" and "\\.\COM3" are one port.
    const auto canonical = [](QString name) {
        if (name.startsWith(QLatin1String("\\\\.\\")))
            name.remove(0, 4);
        return name.toUpper();
    };
#else
    const auto canonical = [](const QString& path) {
        const QString resolved = QFileInfo(path).canonicalFilePath();
        return resolved.isEmpty() ? path : resolved;
    };
#endif
    QList<SerialPortEntry> entries;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        SerialPortEntry entry;
#ifdef Q_OS_WIN
        // Windows names its ports as users know them; the names stay with the adapter.
        entry.location = entry.device = info.portName();
#else
        entry.location = info.systemLocation();
        entry.device = stableDevicePath(entry.location);
#endif
        entry.description = info.description();
        entry.manufacturer = info.manufacturer();
        entry.serialNumber = info.serialNumber();
        const QString node = canonical(entry.location);
        for (int n = 1; n <= 9; ++n) {
            if (canonical(devicePathFor(n)) == node)
                entry.comNumbers << n;
        }
        entries << entry;
    }
    return entries;
}

void QtSerialDevice::assignDevice(int comNumber, const QString& device) {
    // Settings of the user's own (a file of defaults beside the program) live in a folder that
    // may not be there yet; the mapping is often the first setting written.
    makeFolderFor(iniPath_, !defaultsIniPath_.isEmpty());
    IniFile(iniPath_).writeString(QStringLiteral("Ports"), QStringLiteral("COM%1").arg(comNumber),
                                  device);
}
