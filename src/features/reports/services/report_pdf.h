#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// One part of a report's PDF: a heading over a table (a bold header row, then its rows), or a
// heading over a line of text when there are no columns.
struct ReportPdfBlock
{
    QString heading;
    QStringList columns;
    QList<QStringList> rows;
    QString text;
};

// A4 pages with 32-point margins, flowing over as many as the blocks take, every page headed
// by the title, the period line and a rule.
QByteArray reportPdf(const QString& title, const QString& periodLine, const QList<ReportPdfBlock>& blocks);
