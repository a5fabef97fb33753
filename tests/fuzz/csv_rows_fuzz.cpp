#include "core/utils/csv.h"

#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {
void fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}
}

// Any bytes read as CSV: every row has a cell, no cell keeps a CR or a byte-order mark, and
// what the writer makes of the rows reads back as the same rows.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QList<QStringList> rows = parseCsvRows(text);
    for (const QStringList& row : rows) {
        if (row.isEmpty())
            fail("a row without cells");
        for (const QString& cell : row)
            if (cell.contains(QLatin1Char('\r')) || cell.contains(QChar(0xFEFF)))
                fail("a cell kept a CR or a byte-order mark");
    }
    // A last row of one empty cell is an empty last line, which the writer cannot tell from
    // the end of the text.
    if (!rows.isEmpty() && rows.last() != QStringList{QString()}) {
        if (parseCsvRows(Csv::table(rows)) != rows)
            fail("written rows did not read back");
        if (parseCsvRows(QString::fromUtf8(csvToBytes(Csv::table(rows)))) != rows)
            fail("written bytes did not read back");
    }
    return 0;
}
