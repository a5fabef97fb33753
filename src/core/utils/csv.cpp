#include "core/utils/csv.h"

#include <QLocale>
#include <cmath>

namespace {
constexpr QChar lineFeed = QLatin1Char('\n');
constexpr QChar carriageReturn = QLatin1Char('\r');
constexpr QChar byteOrderMark = QChar(0xFEFF);

bool needsQuotes(const QString& text)
{
    for (const QChar c : text)
        if (c == Csv::separator || c == Csv::quote || c == carriageReturn || c == lineFeed)
            return true;
    return false;
}

QString normalised(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == byteOrderMark)
            continue;
        if (c == carriageReturn) {
            out.append(lineFeed);
            if (i + 1 < text.size() && text.at(i + 1) == lineFeed)
                ++i;
            continue;
        }
        out.append(c);
    }
    return out;
}
}

namespace Csv {

QString cell(const QString& text)
{
    if (!needsQuotes(text))
        return text;
    QString quoted = text;
    quoted.replace(quote, QStringLiteral("\"\""));
    return quote + quoted + quote;
}

QString row(const QStringList& cells)
{
    QString out;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (i > 0)
            out.append(separator);
        out.append(cell(cells.at(i)));
    }
    return out;
}

QString table(const QList<QStringList>& rows)
{
    QString out;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (i > 0)
            out.append(rowEnd);
        out.append(row(rows.at(i)));
    }
    return out;
}

QString number(double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (std::isfinite(value) && !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text.append(QLatin1String(".0"));
    return text;
}

QString guardFormula(const QString& text)
{
    if (text.isEmpty())
        return text;
    switch (text.front().unicode()) {
    case '=':
    case '+':
    case '-':
    case '@':
    case '\t':
    case '\r':
        return QLatin1Char('\'') + text;
    default:
        return text;
    }
}

}

QByteArray csvToBytes(const QString& text)
{
    return QByteArray("\xEF\xBB\xBF", 3) + text.toUtf8();
}

CsvReading readCsv(const QString& raw)
{
    const QString text = normalised(raw);
    CsvReading reading;
    QList<QStringList>& rows = reading.rows;
    QStringList current;
    QString cell;
    bool inQuotes = false;
    bool rowOpen = false;
    qsizetype rowStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!rowOpen)
            rowStart = i;
        rowOpen = true;
        if (inQuotes) {
            if (c == Csv::quote) {
                if (i + 1 < text.size() && text.at(i + 1) == Csv::quote) {
                    cell.append(Csv::quote);
                    ++i;
                } else {
                    inQuotes = false;
                }
            } else {
                cell.append(c);
            }
            continue;
        }
        if (c == Csv::quote && cell.isEmpty()) {
            inQuotes = true;
        } else if (c == Csv::separator) {
            current.append(cell);
            cell.clear();
        } else if (c == lineFeed) {
            current.append(cell);
            cell.clear();
            rows.append(current);
            current.clear();
            rowOpen = false;
        } else {
            // A quote inside a bare cell, or text after a closing quote, is kept as it stands.
            cell.append(c);
        }
    }
    if (inQuotes) {
        reading.stoppedAtRow = rows.size();
        const QStringView rest = QStringView(text).mid(rowStart);
        reading.unreadLines = rest.count(lineFeed) + (rest.endsWith(lineFeed) ? 0 : 1);
    }
    if (rowOpen) {
        current.append(cell);
        rows.append(current);
    }
    return reading;
}

QList<QStringList> parseCsvRows(const QString& text)
{
    return readCsv(text).rows;
}
