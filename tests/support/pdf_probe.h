#pragma once
#include <QByteArray>
#include <QSizeF>
#include <QString>
#include <QStringList>

// What poppler's tools read from a PDF: its text, its first page's size in points and how many
// images it holds. Empty or invalid answers when a tool is missing or the PDF is unreadable.
namespace PdfProbe {
QString text(const QByteArray& pdf);
QSizeF pageSizePoints(const QByteArray& pdf);
int imageCount(const QByteArray& pdf);
// The names of the embedded fonts, without their subset prefix.
QStringList fonts(const QByteArray& pdf);
}
