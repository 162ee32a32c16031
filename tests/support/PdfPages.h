#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QtEndian>

// One width of line stroked on a page, in millimetres on paper (the width in device units times
// the page's scale to points), and whether it was dashed or dotted.
struct PdfStroke {
    double widthMm = 0;
    bool dashed = false;

    bool operator==(const PdfStroke& o) const {
        return qAbs(widthMm - o.widthMm) < 0.001 && dashed == o.dashed;
    }
};

// What a printout test needs of a PDF page, read with the little parsing that the pages Qt
// writes need: the page's size in points and the lines stroked on it.
struct PdfPage {
    double widthPt = 0;
    double heightPt = 0;
    QList<PdfStroke> strokes; // each kind once, in the order first stroked

    bool landscape() const { return widthPt > heightPt; }
};

namespace pdfpages {

inline QByteArray objectText(const QByteArray& pdf, int number) {
    const QRegularExpression start(QStringLiteral("(^|\\s)%1 0 obj").arg(number));
    const QRegularExpressionMatch m = start.match(QString::fromLatin1(pdf));
    if (!m.hasMatch())
        return {};
    const qsizetype end = pdf.indexOf("endobj", m.capturedEnd());
    return pdf.mid(m.capturedEnd(), end - m.capturedEnd());
}

inline QByteArray streamOf(const QByteArray& object) {
    qsizetype at = object.indexOf("stream");
    if (at < 0)
        return {};
    const QByteArray dictionary = object.left(at);
    at += 6;
    if (object.mid(at, 2) == "\r\n")
        at += 2;
    else if (object.at(at) == '\n')
        at += 1;
    QByteArray data = object.mid(at, object.lastIndexOf("endstream") - at);
    if (dictionary.contains("/FlateDecode")) {
        // qUncompress wants the expected size in front; it grows its buffer as it needs.
        QByteArray sized(4, '\0');
        qToBigEndian<quint32>(quint32(data.size() * 4), sized.data());
        data = qUncompress(sized + data);
    }
    return data;
}

} // namespace pdfpages

// The pages in the order of the file's page objects; empty when the file cannot be read.
inline QList<PdfPage> readPdfPages(const QString& path) {
    using namespace pdfpages;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray pdf = file.readAll();
    const QString text = QString::fromLatin1(pdf);
    QList<PdfPage> pages;
    const QRegularExpression pageObject(
        QStringLiteral("(\\d+) 0 obj\\s*<<((?:(?!endobj).)*?/Type\\s*/Page(?![A-Za-z]).*?)>>"),
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpression mediaBox(
        QStringLiteral("/MediaBox\\s*\\[\\s*([-\\d.]+)\\s+([-\\d.]+)\\s+([-\\d.]+)\\s+([-\\d.]+)"));
    const QRegularExpression contents(QStringLiteral("/Contents\\s+(\\d+) 0 R"));
    const QRegularExpression scale(
        QStringLiteral("([-\\d.]+) 0 0 (-?[\\d.]+) [-\\d.]+ [-\\d.]+ cm"));
    const QRegularExpression penLine(QStringLiteral("([\\d.]+) w \\d J \\d j \\[([^\\]]*)\\]"));
    for (auto it = pageObject.globalMatch(text); it.hasNext();) {
        const QString dictionary = it.next().captured(2);
        PdfPage page;
        const QRegularExpressionMatch box = mediaBox.match(dictionary);
        if (box.hasMatch()) {
            page.widthPt = box.captured(3).toDouble() - box.captured(1).toDouble();
            page.heightPt = box.captured(4).toDouble() - box.captured(2).toDouble();
        }
        const QRegularExpressionMatch ref = contents.match(dictionary);
        if (ref.hasMatch()) {
            const QString content =
                QString::fromLatin1(streamOf(objectText(pdf, ref.captured(1).toInt())));
            const QRegularExpressionMatch cm = scale.match(content);
            const double pointsPerUnit = cm.hasMatch() ? cm.captured(1).toDouble() : 1.0;
            PdfStroke pen;
            for (const QString& line : content.split(QLatin1Char('\n'))) {
                const QRegularExpressionMatch m = penLine.match(line);
                if (m.hasMatch()) {
                    pen.widthMm = m.captured(1).toDouble() * pointsPerUnit * 25.4 / 72.0;
                    pen.dashed = !m.captured(2).trimmed().isEmpty();
                } else if ((line == QLatin1String("S") || line.endsWith(QLatin1String(" S"))) &&
                           !page.strokes.contains(pen)) {
                    page.strokes << pen;
                }
            }
        }
        pages << page;
    }
    return pages;
}
