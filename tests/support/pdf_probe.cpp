/*
 * Learns facts about a PDF by running poppler's command-line tools on it and parsing what they
 * print. Each probe goes through run(), which gives an empty string on failure, and turns that
 * into its own empty, invalid or -1 answer.
 */
#include "support/pdf_probe.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryFile>

namespace {
QString run(const QString& program, QStringList arguments, const QByteArray& pdf)
{
    QTemporaryFile file;
    if (!file.open() || file.write(pdf) != pdf.size())
        return {};
    // The tool opens the file by name from another process, so bytes still in Qt's buffer would be
    // missing.
    file.flush();
    arguments << file.fileName();
    // Without "-" pdftotext writes to a text file instead of standard output.
    if (program == QLatin1String("pdftotext"))
        arguments << QStringLiteral("-");
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}
}

QString PdfProbe::text(const QByteArray& pdf)
{
    return run(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8")}, pdf);
}

QSizeF PdfProbe::pageSizePoints(const QByteArray& pdf)
{
    const QString info = run(QStringLiteral("pdfinfo"), {}, pdf);
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts")).match(info);
    if (!match.hasMatch())
        return {};
    return {match.captured(1).toDouble(), match.captured(2).toDouble()};
}

int PdfProbe::imageCount(const QByteArray& pdf)
{
    const QString list = run(QStringLiteral("pdfimages"), {QStringLiteral("-list")}, pdf);
    // A PDF without images still yields the two header lines and counts 0, so empty output means
    // the run failed.
    if (list.isEmpty())
        return -1;
    // Two header lines, then one line per image.
    return int(list.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size()) - 2;
}

QStringList PdfProbe::fonts(const QByteArray& pdf)
{
    QStringList names;
    const QStringList lines = run(QStringLiteral("pdffonts"), {}, pdf).split(QLatin1Char('\n'));
    // Skips two header lines. A failed run splits into one empty string, so the loop never starts.
    for (qsizetype i = 2; i < lines.size(); ++i) {
        QString name = lines[i].section(QLatin1Char(' '), 0, 0);
        if (name.isEmpty())
            continue;
        // Subsets are named "ABCDEF+Family-Style".
        names << name.section(QLatin1Char('+'), -1);
    }
    return names;
}
