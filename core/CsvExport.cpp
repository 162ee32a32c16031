#include "core/CsvExport.h"

#include "core/Measurement.h"
#include "core/Number.h"
#include "core/Reply.h"
#include "core/SampleStore.h"
#include "platform/Exception.h"
#include "platform/File.h"
#include "platform/Progress.h"

#include <QFileInfo>

#include <optional>

#include <vector>

namespace {

const QString Degree = QStringLiteral("\u00B0");
constexpr int SecondsPerHour = 3600;

// Seconds of the day of an "hh:mm:ss" text, or -1.
int secondOfDay(const QString& text) {
    if (text.size() != 8 || text[2] != QLatin1Char(':') || text[5] != QLatin1Char(':'))
        return -1;
    int parts[3] = {};
    for (int p = 0; p < 3; ++p) {
        const QChar tens = text[p * 3];
        const QChar ones = text[p * 3 + 1];
        if (!tens.isDigit() || !ones.isDigit())
            return -1;
        parts[p] = tens.digitValue() * 10 + ones.digitValue();
    }
    if (parts[0] > 23 || parts[1] > 59 || parts[2] > 59)
        return -1;
    return parts[0] * 3600 + parts[1] * 60 + parts[2];
}

// The degrees as the windows show them, in place of the backquote.
QString shownUnit(const QString& unitText) {
    if (unitText == CelsiusUnitText)
        return Degree + QLatin1Char('C');
    if (unitText == FahrenheitUnitText)
        return Degree + QLatin1Char('F');
    return unitText;
}

void appendNumber(QByteArray& out, qint64 n) {
    out += QByteArray::number(n);
}

// A spreadsheet takes a cell that begins with one of these for a formula, and a formula in a
// file someone sent can run a command; a plain number is safe.
bool opensAFormula(const QString& cell) {
    if (cell.isEmpty())
        return false;
    switch (cell.front().unicode()) {
    case '=':
    case '+':
    case '-':
    case '@':
    case '\t':
    case '\r':
        return !isDecimalNumber(cell);
    default:
        return false;
    }
}

bool needsQuotes(const QString& field) {
    for (const QChar c : field) {
        if (c == QLatin1Char(',') || c == QLatin1Char('"') || c == QLatin1Char('\r') ||
            c == QLatin1Char('\n'))
            return true;
    }
    return false;
}

// A text cell: as RFC 4180 asks, behind an apostrophe where it would open a formula, which the
// spreadsheet shows as text.
void appendField(QByteArray& out, const QString& field) {
    QString text = field;
    if (opensAFormula(text))
        text.prepend(QLatin1Char('\''));
    if (!needsQuotes(text)) {
        out += text.toUtf8();
        return;
    }
    out += CsvRows::quoted(text);
}

} // namespace

QByteArray CsvRows::header() {
    return QByteArrayLiteral("Number,Date and time,Value,Unit,Reading,Function\r\n");
}

void CsvRows::splitReading(const QString& readingText, QString& valueText, QString& unitText) {
    int start = 0;
    while (start < readingText.size() && readingText[start] == QLatin1Char(' '))
        ++start;
    const int blank = readingText.indexOf(QLatin1Char(' '), start);
    if (start > 0 && blank < 0) {
        // Nothing but the unit behind the leading blank: the value text was empty.
        valueText.clear();
        unitText = readingText.mid(1);
        return;
    }
    if (blank < 0) {
        valueText = readingText;
        unitText.clear();
        return;
    }
    valueText = readingText.mid(start, blank - start);
    unitText = readingText.mid(blank + 1);
}

QString CsvRows::baseUnitOf(const QString& unitText) {
    return shownUnit(displayUnitOf(unitText));
}

QString CsvRows::shownUnitOf(const QString& unitText) {
    return shownUnit(unitText);
}

QByteArray CsvRows::quoted(const QString& field) {
    QByteArray utf8 = field.toUtf8();
    if (!needsQuotes(field))
        return utf8;
    utf8.replace("\"", "\"\"");
    return '"' + utf8 + '"';
}

void CsvRows::append(qint64 index, const SampleRecord& record, QByteArray& out) {
    QString valueText;
    QString unitText;
    splitReading(record.ReadingText, valueText, unitText);
    const bool overload = valueText == QLatin1String("OL");

    appendNumber(out, index + 1);
    out += ',';
    const int second = secondOfDay(record.TimeText);
    if (second >= 0) {
        if (previousSecond_ >= 0 && second < previousSecond_ - SecondsPerHour) {
            date_ = date_.addDays(1);
            datePrefix_.clear();
        }
        previousSecond_ = second;
        if (datePrefix_.isEmpty() && date_.isValid())
            datePrefix_ = date_.toString(Qt::ISODate).toLatin1() + ' ';
        out += datePrefix_;
        out += record.TimeText.toLatin1();
    }
    out += ',';
    // A text that is no number ("OL", a damaged reading) has no value, not the 0 stored for it.
    if (!overload && isDecimalNumber(valueText))
        out += QByteArray::number(record.Value, 'g', 12);
    out += ',';
    appendField(out, baseUnitOf(unitText));
    out += ',';
    if (overload)
        out += "OL";
    else
        appendField(out, (valueText + QLatin1Char(' ') + shownUnit(unitText)).trimmed());
    out += ',';
    appendField(out, record.FunctionCode);
    out += "\r\n";
}

QDate runStartDate(QDate today, QTime now, const QString& firstTimeText) {
    const int first = secondOfDay(firstTimeText);
    if (first >= 0 && now.isValid() && first > now.msecsSinceStartOfDay() / 1000)
        return today.addDays(-1);
    return today;
}

CsvExport::Result CsvExport::write(const QString& path, Progress& progress) const {
    const QString name = QFileInfo(path).fileName();
    const auto failed = [&](const QString& reason) {
        return InOutError(QStringLiteral("Cannot export to %1: %2").arg(path, reason));
    };

    // The user named the file: a link there leads to the file that is replaced. Every write, the
    // sync and the close are checked before the new file takes the old one's place.
    std::optional<ReplacementFile> file;
    try {
        file.emplace(path, ReplacementFile::TargetsPermissions, ReplacementFile::Link::Follow);
    } catch (const FileError& e) {
        throw failed(e.message());
    }

    progress.start(QStringLiteral("Exporting %1 samples to %2 ...").arg(count_).arg(name), count_);
    struct Finish {
        Progress& p;
        ~Finish() { p.finish(); }
    } finish{progress};

    const auto put = [&](QByteArray& bytes) {
        try {
            file->write(bytes);
        } catch (const FileError& e) {
            throw failed(e.message());
        }
        bytes.clear();
    };

    CsvRows rows(runDate_);
    // A byte order mark, so that a spreadsheet opening the file by double-click reads it as UTF-8
    // (the degree sign) rather than in the system's old code page.
    QByteArray buffer = QByteArrayLiteral("\xEF\xBB\xBF") + CsvRows::header();
    std::vector<SampleRecord> block;
    for (qint64 first = 0; first < count_; first += BlockRecords) {
        const auto wanted = static_cast<qint32>(qMin<qint64>(BlockRecords, count_ - first));
        try {
            store_.readBlock(static_cast<qint32>(first), wanted, block);
        } catch (const InOutError& e) {
            throw failed(QStringLiteral("reading %1: %2").arg(SampleStore::FileName, e.message()));
        }
        for (std::size_t i = 0; i < block.size(); ++i)
            rows.append(first + qint64(i), block[i], buffer);
        put(buffer);
        if (qint64(block.size()) < wanted) {
            // The program closed the store while the bar let events through (the session
            // ended): what was read is no whole run.
            if (!store_.isOpen())
                throw failed(QStringLiteral("%1 was closed").arg(SampleStore::FileName));
            break; // the store ends early: what it holds is exported
        }
        if (!progress.advance(first + wanted))
            return Result::Cancelled;
    }
    put(buffer);
    try {
        file->commit();
    } catch (const FileError& e) {
        throw failed(e.message());
    }
    return Result::Written;
}
