// The CSV export. The first byte chooses what it exports, the rest is
//   even: a data file, loaded line by line through the main window as File Load does, so the
//         store holds what hostile loaded texts make of it;
//   odd:  DATA.TMP itself, any bytes, a torn record at its end among them, with a sample count
//         that may run up to three records past the end of the file (bits 1-2 of the byte).
// The export either writes a file that reads back as RFC 4180 with one row per sample, or fails
// naming the store and leaves the older file of that name as it was; it never leaves a
// temporary file behind.

#include "core/CsvExport.h"
#include "core/Replay.h"
#include "core/SampleStore.h"
#include "fakes/FakeProgress.h"
#include "platform/Exception.h"
#include "support/MainWindowRig.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// The line of a failed check goes to the log beside the input that failed it.
void check(bool condition, int line = __builtin_LINE()) {
    if (!condition) {
        std::fprintf(stderr, "check failed at line %d\n", line);
        std::abort();
    }
}

const QByteArray OlderFile = QByteArrayLiteral("an older export\r\n");
const QDate RunDate(2026, 12, 31); // a day before the year changes

struct Folder {
    MainWindowRig rig{"[DEFAULT]\nComPort=1\n"};
    TMainWindow& window = rig.start();
    QTemporaryDir dir;
    SampleStore store;

    Folder() { store.create(dir.filePath(SampleStore::FileName)); }
};

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    check(file.write(bytes) == bytes.size());
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    check(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// RFC 4180: the fields of each CR LF-ended row, quoted ones unquoted. Fails on anything else: a
// bare CR or LF outside quotes, a quote inside an unquoted field, text after a closing quote.
std::vector<QList<QByteArray>> parseRows(const QByteArray& csv) {
    std::vector<QList<QByteArray>> rows;
    QList<QByteArray> fields;
    QByteArray field;
    qsizetype i = 0;
    const qsizetype n = csv.size();
    while (i < n) {
        if (csv[i] == '"') {
            ++i;
            for (;;) {
                check(i < n);
                if (csv[i] == '"') {
                    if (i + 1 < n && csv[i + 1] == '"') {
                        field += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += csv[i++];
            }
            check(i < n && (csv[i] == ',' || csv[i] == '\r'));
        } else {
            while (i < n && csv[i] != ',' && csv[i] != '\r') {
                check(csv[i] != '"' && csv[i] != '\n');
                field += csv[i++];
            }
            check(i < n);
        }
        fields << field;
        field.clear();
        if (csv[i] == ',') {
            ++i;
            continue;
        }
        check(i + 1 < n && csv[i + 1] == '\n');
        i += 2;
        rows.push_back(fields);
        fields.clear();
    }
    return rows;
}

bool isDateTime(const QByteArray& text) {
    return text.size() == 19 &&
           QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm:ss"))
               .isValid();
}

// A cell that would start a formula may be made text with a leading apostrophe.
bool sameText(const QByteArray& cell, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return cell == utf8 ||
           (cell.size() == utf8.size() + 1 && cell.startsWith('\'') && cell.mid(1) == utf8);
}

// What a written export must be: BOM, header, then one row of six fields per sample, each row
// written as the quoting rule writes those fields, numbered from 1.
void checkExport(const QByteArray& csv, const std::vector<SampleRecord>& records) {
    const QByteArray head = QByteArrayLiteral("\xEF\xBB\xBF") + CsvRows::header();
    check(csv.startsWith(head));
    const QByteArray body = csv.mid(head.size());
    check(QString::fromUtf8(body).toUtf8() == body); // valid UTF-8
    const std::vector<QList<QByteArray>> rows = parseRows(body);
    check(rows.size() == records.size());
    QByteArray again;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const QList<QByteArray>& f = rows[r];
        check(f.size() == 6);
        check(f[0] == QByteArray::number(qint64(r) + 1));
        check(f[1].isEmpty() || isDateTime(f[1]));
        bool number = true;
        if (!f[2].isEmpty())
            (void)f[2].toDouble(&number);
        check(number);
        check(sameText(f[5], records[r].FunctionCode));
        for (int k = 0; k < 6; ++k) {
            again += CsvRows::quoted(QString::fromUtf8(f[k]));
            again += k < 5 ? "," : "\r\n";
        }
    }
    check(again == body);
}

// The store's first `count` records as a reader of the file finds them, up to its end.
std::vector<SampleRecord> storedRecords(const SampleStore& store, qint64 count) {
    std::vector<SampleRecord> records;
    for (qint32 i = 0; i < count; ++i) {
        const std::optional<SampleRecord> record = store.read(i);
        if (!record)
            break;
        records.push_back(*record);
    }
    return records;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Folder* folder = new Folder;
    if (size == 0)
        return 0;
    const std::uint8_t mode = data[0];
    const QByteArray rest(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const QString csvPath = folder->dir.filePath(QStringLiteral("export.csv"));
    writeFile(csvPath, OlderFile);

    const SampleStore* store = nullptr;
    qint64 count = 0;
    bool torn = false; // the count reaches a record the file holds only part of
    if (mode % 2 == 0) {
        TMainWindow& w = folder->window;
        const QString loaded = folder->rig.dir.filePath(QStringLiteral("load.dat"));
        writeFile(loaded, rest);
        w.ResetForReplay();
        folder->rig.serial.clearCalls();
        folder->rig.dialogs.clear();
        w.setLoadingFile(true);
        try {
            readDataFileLines(loaded, [&](QLatin1String line) { w.replayDataLine(line); });
        } catch (const InOutError&) {
            std::abort(); // a file that exists and can be read is never an error
        }
        w.setLoadingFile(false);
        store = &w.sampleStore();
        count = qint64(w.sampleTables().lastIndex()) + 1;
    } else {
        SampleStore& own = folder->store;
        const QString storePath = own.path(); // create() closes the store, path() with it
        own.create(storePath);
        writeFile(own.path(), rest);
        const qint64 whole = rest.size() / SampleRecord::Size;
        count = whole + (mode >> 1) % 4;
        torn = rest.size() % SampleRecord::Size != 0 && count > whole;
        store = &own;
    }

    ProgressLog log;
    FakeProgress progress(log);
    bool written = false;
    try {
        written = CsvExport(*store, count, RunDate).write(csvPath, progress) ==
                  CsvExport::Result::Written;
    } catch (const InOutError& e) {
        check(torn);
        check(e.message().contains(SampleStore::FileName));
    }
    check(written != torn);
    check(log.finished);
    if (written)
        checkExport(readFile(csvPath), storedRecords(*store, count));
    else
        check(readFile(csvPath) == OlderFile);
    // DATA.TMP and the export, nothing half written beside them.
    check(QDir(folder->dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size() ==
          2);
    return 0;
}
