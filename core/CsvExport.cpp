#include "core/CsvExport.h"

#include "core/Measurement.h"
#include "core/Number.h"
#include "core/Reply.h"
#include "core/SampleStore.h"
#include "platform/Exception.h"
#include "platform/File.h"
#include "platform/Progress.h"

#include <QFileInfo>
#include <QVarLengthArray>

#include <algorithm>
#include <charconv>
#include <cstdint>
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

bool needsQuotes(const QString& field) {
    for (const QChar c : field) {
        if (c == QLatin1Char(',') || c == QLatin1Char('"') || c == QLatin1Char('\r') ||
            c == QLatin1Char('\n'))
            return true;
    }
    return false;
}

// The rows are made from the records' Latin-1 bytes straight into the file's UTF-8: a row costs
// no QString and no allocation (a million rows in a small fraction of what they cost that way).
namespace latin1 {

using Text = QLatin1String;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The blanks QString::trimmed removes, of Latin-1.
bool isSpace(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u == ' ' || (u >= '\t' && u <= '\r') || u == 0x85 || u == 0xA0;
}

int secondOfDay(Text text) {
    if (text.size() != 8 || text[2] != ':' || text[5] != ':')
        return -1;
    int parts[3] = {};
    for (int p = 0; p < 3; ++p) {
        const char tens = text.data()[p * 3];
        const char ones = text.data()[p * 3 + 1];
        if (!isDigit(tens) || !isDigit(ones))
            return -1;
        parts[p] = (tens - '0') * 10 + (ones - '0');
    }
    if (parts[0] > 23 || parts[1] > 59 || parts[2] > 59)
        return -1;
    return parts[0] * 3600 + parts[1] * 60 + parts[2];
}

bool is(Text text, const char (&literal)[3]) {
    return text.size() == 2 && text.data()[0] == literal[0] && text.data()[1] == literal[1];
}

// As CsvRows::splitReading.
void splitReading(Text reading, Text& valueText, Text& unitText) {
    const char* const data = reading.data();
    const qsizetype size = reading.size();
    qsizetype start = 0;
    while (start < size && data[start] == ' ')
        ++start;
    const char* const found = std::find(data + start, data + size, ' ');
    const qsizetype blank = found == data + size ? -1 : found - data;
    if (start > 0 && blank < 0) {
        valueText = Text();
        unitText = reading.mid(1);
        return;
    }
    if (blank < 0) {
        valueText = reading;
        unitText = Text();
        return;
    }
    valueText = reading.mid(start, blank - start);
    unitText = reading.mid(blank + 1);
}

// The degree sign is Latin-1 too.
Text shownUnit(Text unitText) {
    if (is(unitText, "`C"))
        return QLatin1String("\xB0"
                             "C");
    if (is(unitText, "`F"))
        return QLatin1String("\xB0"
                             "F");
    return unitText;
}

char* putUtf8(char* out, char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x80) {
        *out++ = c;
    } else {
        *out++ = char(0xC0 | (u >> 6));
        *out++ = char(0x80 | (u & 0x3F));
    }
    return out;
}

// A spreadsheet takes a cell that begins with one of these for a formula, and a formula in a
// file someone sent can run a command; a plain number is safe.
bool opensAFormula(Text cell) {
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

bool needsQuotes(Text field) {
    for (const char c : field) {
        if (c == ',' || c == '"' || c == '\r' || c == '\n')
            return true;
    }
    return false;
}

// A text cell: as RFC 4180 asks, behind an apostrophe where it would open a formula, which the
// spreadsheet shows as text. At most 4 * size + 3 bytes.
char* putField(char* out, Text field) {
    const bool apostrophe = opensAFormula(field);
    const bool quotes = needsQuotes(field);
    if (quotes)
        *out++ = '"';
    if (apostrophe)
        *out++ = '\'';
    for (const char c : field) {
        if (c == '"')
            *out++ = '"';
        out = putUtf8(out, c);
    }
    if (quotes)
        *out++ = '"';
    return out;
}

char* put(char* out, Text text) {
    return std::copy(text.begin(), text.end(), out);
}

} // namespace latin1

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
    const QByteArray time = record.TimeText.toLatin1();
    const QByteArray reading = record.ReadingText.toLatin1();
    const QByteArray function = record.FunctionCode.toLatin1();
    append(index,
           SampleRecord::Fields{QLatin1String(time), QLatin1String(reading),
                                QLatin1String(function), record.Value},
           out);
}

void CsvRows::append(qint64 index, const SampleRecord::Fields& record, QByteArray& out) {
    const qsizetype start = out.size();
    out.resize(start + roomFor(record));
    out.resize(put(index, record, out.data() + start) - out.constData());
}

void CsvRows::appendStored(qint64 firstIndex, const std::uint8_t* records, qint64 count,
                           QByteArray& out) {
    // A stored record's texts are short, so one size fits every row.
    static const qsizetype room =
        roomFor({QLatin1String(nullptr, SampleRecord::TimeTextCapacity),
                 QLatin1String(nullptr, SampleRecord::ReadingTextCapacity),
                 QLatin1String(nullptr, SampleRecord::FunctionCodeCapacity), 0});
    const qsizetype start = out.size();
    out.resize(start + count * room);
    char* p = out.data() + start;
    for (qint64 i = 0; i < count; ++i)
        p = put(firstIndex + i, SampleRecord::fieldsOf(records + i * SampleRecord::Size), p);
    out.resize(p - out.constData());
}

qsizetype CsvRows::roomFor(const SampleRecord::Fields& record) {
    // Number, date and time, value, separators; each text field four times over (quoted,
    // doubled quotes, two bytes a character), the reading with its unit twice.
    return 96 + GeneralRoom + record.TimeText.size() +
           4 * (2 * record.ReadingText.size() + record.FunctionCode.size());
}

char* CsvRows::put(qint64 index, const SampleRecord::Fields& record, char* p) {
    using namespace latin1;
    Text valueText;
    Text unitText;
    latin1::splitReading(record.ReadingText, valueText, unitText);
    const bool overload = is(valueText, "OL");

    p = std::to_chars(p, p + 24, index + 1).ptr;
    *p++ = ',';
    const int second = latin1::secondOfDay(record.TimeText);
    if (second >= 0) {
        if (previousSecond_ >= 0 && second < previousSecond_ - SecondsPerHour) {
            date_ = date_.addDays(1);
            datePrefix_.clear();
        }
        previousSecond_ = second;
        if (datePrefix_.isEmpty() && date_.isValid())
            datePrefix_ = date_.toString(Qt::ISODate).toLatin1() + ' ';
        p = std::copy(datePrefix_.cbegin(), datePrefix_.cend(), p);
        p = latin1::put(p, record.TimeText);
    }
    *p++ = ',';
    // A text that is no number ("OL", a damaged reading) has no value, not the 0 stored for it.
    if (!overload && isDecimalNumber(valueText))
        p = putGeneral(p, record.Value, 12);
    *p++ = ',';
    p = putField(p, shownUnit(displayUnitOf(unitText)));
    *p++ = ',';
    if (overload) {
        p = latin1::put(p, QLatin1String("OL"));
    } else {
        // The value, a blank and the unit as shown, trimmed.
        const Text shown = shownUnit(unitText);
        QVarLengthArray<char, 64> reading(valueText.size() + 1 + shown.size());
        char* const first = reading.data();
        char* last = std::copy(valueText.begin(), valueText.end(), first);
        *last++ = ' ';
        last = std::copy(shown.begin(), shown.end(), last);
        const char* from = first;
        while (from != last && isSpace(*from))
            ++from;
        while (last != from && isSpace(last[-1]))
            --last;
        p = putField(p, Text(from, last - from));
    }
    *p++ = ',';
    p = putField(p, record.FunctionCode);
    *p++ = '\r';
    *p++ = '\n';
    return p;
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
        bytes.resize(0); // keeps its room for the next block
    };

    CsvRows rows(runDate_);
    // A byte order mark, so that a spreadsheet opening the file by double-click reads it as UTF-8
    // (the degree sign) rather than in the system's old code page.
    QByteArray buffer = QByteArrayLiteral("\xEF\xBB\xBF") + CsvRows::header();
    buffer.reserve(BlockRecords * 64);
    std::vector<std::uint8_t> block;
    for (qint64 first = 0; first < count_; first += BlockRecords) {
        const auto wanted = static_cast<qint32>(qMin<qint64>(BlockRecords, count_ - first));
        try {
            store_.readBlockBytes(static_cast<qint32>(first), wanted, block);
        } catch (const InOutError& e) {
            throw failed(QStringLiteral("reading %1: %2").arg(SampleStore::FileName, e.message()));
        }
        const qint64 records = qint64(block.size()) / SampleRecord::Size;
        rows.appendStored(first, block.data(), records, buffer);
        put(buffer);
        if (records < wanted) {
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
