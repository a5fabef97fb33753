/*
 * Derives page counts, row ranges, footers and page buttons from the records loaded, the total and
 * the page, which counts from 1.
 */
#include "features/billing/models/bill_history_pages.h"

#include <algorithm>

int BillHistoryPages::loadedPages() const
{
    // Rounds up: 23 listed give (23 + 9) / 10 = 3 pages, and none give 0.
    return int((listed + rowsPerPage - 1) / rowsPerPage);
}

int BillHistoryPages::totalPages() const
{
    return int((total + rowsPerPage - 1) / rowsPerPage);
}

qsizetype BillHistoryPages::firstIndex() const
{
    // Capped at the loaded count: page 4 of 23 listed starts and ends at 23, an empty range.
    return std::min<qsizetype>(qsizetype(page - 1) * rowsPerPage, listed);
}

qsizetype BillHistoryPages::endIndex() const
{
    return std::min<qsizetype>(qsizetype(page) * rowsPerPage, listed);
}

QString BillHistoryPages::footer() const
{
    return QStringLiteral("Showing ") + QString::number(qint64(page - 1) * rowsPerPage + 1) + QStringLiteral(" to ") +
           QString::number(endIndex()) + QStringLiteral(" of ") + QString::number(total) + QStringLiteral(" results");
}

QString BillHistoryPages::phoneFooter() const
{
    return QString::number(qint64(page - 1) * rowsPerPage + 1) + QLatin1Char('-') + QString::number(endIndex()) +
           QStringLiteral(" of ") + QString::number(total);
}

// Keeps the first, the last and two pages either side: page 6 of 12 gives 1 0 4 5 6 7 8 0 12.
QList<int> BillHistoryPages::window() const
{
    const int last = totalPages();
    if (last <= 0)
        return {};
    QList<int> numbers{1};
    for (int n = std::max(2, page - 2); n <= std::min(last, page + 2); ++n)
        numbers.append(n);
    // Keeps the last page from appearing twice.
    if (numbers.last() != last)
        numbers.append(last);
    QList<int> shown;
    for (const int n : numbers) {
        if (!shown.isEmpty() && n - shown.last() > 1)
            shown.append(0);
        shown.append(n);
    }
    return shown;
}

int BillHistoryPages::target(int wanted, bool paged) const
{
    // With 20 listed, a paged move to 7 reaches 3.
    return paged && wanted > loadedPages() ? loadedPages() + 1 : wanted;
}
