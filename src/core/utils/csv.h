#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The one CSV codec of the program: every CSV file it writes or reads goes through here.
// Writing: cells separated by ","; a cell holding a comma, a double quote, CR or LF is quoted
// with inner quotes doubled, others are bare; rows separated by CR LF, none after the last.
namespace Csv {
inline constexpr QChar separator = QLatin1Char(',');
inline constexpr QChar quote = QLatin1Char('"');
inline constexpr QLatin1String rowEnd{"\r\n"};

QString cell(const QString& text);
QString row(const QStringList& cells);
QString table(const QList<QStringList>& rows);

// A real number in its shortest form that reads back the same; whole values carry ".0".
QString number(double value);

// A text cell a spreadsheet would take for a formula (leading =, +, -, @, tab or CR) gets a
// leading "'", so opening an export never runs what a customer or product name says.
QString guardFormula(const QString& text);
}

// The bytes of a CSV file: the UTF-8 byte-order mark, then the text in UTF-8.
QByteArray csvToBytes(const QString& text);

// What reading a CSV text gave: its rows, and where a quoted cell that never closed swallowed
// the rest of the text into one cell.
struct CsvReading
{
    QList<QStringList> rows;
    // The row (the first counted as 0) whose quote never closed; none when every quote closed.
    std::optional<qsizetype> stoppedAtRow;
    // The lines from the start of that row to the end of the text, which no row stands for.
    qsizetype unreadLines = 0;
};

// Rows of text cells. Byte-order marks anywhere are dropped, CR LF and lone CR read as LF, a
// quoted cell may span lines and a doubled quote in it is one quote. Nothing is converted or
// trimmed. An empty line is a row of one empty cell; nothing after the last line end is no
// row. Broken quoting is read as well as it goes and never stops the parse; a quote that never
// closes is told in the reading.
CsvReading readCsv(const QString& text);
QList<QStringList> parseCsvRows(const QString& text);
