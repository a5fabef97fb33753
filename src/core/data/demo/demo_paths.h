#pragma once
#include <QString>
#include <QStringView>

// Parts of a slash-separated document path.
namespace DemoPaths {

inline QString parentOf(const QString& documentPath)
{
    return documentPath.left(documentPath.lastIndexOf(QLatin1Char('/')));
}

inline QString idOf(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// The id of the collection that holds the document: its second-to-last segment.
inline QString collectionIdOf(const QString& documentPath)
{
    return idOf(parentOf(documentPath));
}

}  // namespace DemoPaths
