#include "core/Replay.h"

#include "core/Reply.h"
#include "platform/Exception.h"

#include <QFile>

namespace {

void dropLeadingBlanks(QString& rest) {
    int n = 0;
    while (n < rest.size() && rest[n] == QLatin1Char(' '))
        ++n;
    rest.remove(0, n);
}

constexpr int LineCapacity = 255;

} // namespace

ReplayLine splitReplayLine(const QString& line) {
    QString rest = line;
    ReplayLine texts;
    texts.TimeText = takeFieldBeforeBlank(rest);
    dropLeadingBlanks(rest);
    texts.FunctionCode = takeFieldBeforeBlank(rest);
    dropLeadingBlanks(rest);
    texts.ValueText = takeFieldBeforeBlank(rest);
    texts.UnitText = rest;
    return texts;
}

void readDataFile(const QString& path, const std::function<void(const ReplayLine&)>& replay) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw InOutError(file.errorString());
    while (!file.atEnd()) {
        QByteArray line = file.readLine();
        if (line.isEmpty() && file.error() != QFileDevice::NoError)
            throw InOutError(file.errorString());
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        replay(splitReplayLine(QString::fromLatin1(line.left(LineCapacity))));
    }
    if (file.error() != QFileDevice::NoError)
        throw InOutError(file.errorString());
}
