#pragma once
#include <QList>
#include <QString>

// Where the bill history stands among its pages of ten: the records listed (loaded), the total
// they come from, and the page shown.
struct BillHistoryPages
{
    static constexpr int rowsPerPage = 10;

    qsizetype listed = 0;
    qint64 total = 0;
    int page = 1;

    // Pages the listed records fill; a page past them shows no rows until more are loaded.
    int loadedPages() const;
    int totalPages() const;
    // The records of the page: from `firstIndex()` up to, not including, `endIndex()`.
    qsizetype firstIndex() const;
    qsizetype endIndex() const;
    // "Showing 1 to 10 of 23 results", and the phone's "1-10 of 23".
    QString footer() const;
    QString phoneFooter() const;
    // The page numbers shown, 0 where " … " stands between two that are more than one apart.
    QList<int> window() const;
    // The page a move to `wanted` reaches: paged from the store, never more than one page past
    // what is loaded.
    int target(int wanted, bool paged) const;
};
