#pragma once
#include <QString>
#include <QStringList>
#include <QStringView>
#include <algorithm>

// Parts of a slash-separated document path.
namespace DocumentPaths {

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

// Whether the path names a document (an even number of segments) or a collection (odd), with
// no empty segment.
inline bool isWellFormed(const QString& path, bool document)
{
    // One pass over the characters: every write checks its path, so no list of segments.
    qsizetype segments = 1;
    bool segmentEmpty = true;
    for (const QChar c : path) {
        if (c != QLatin1Char('/')) {
            segmentEmpty = false;
            continue;
        }
        if (segmentEmpty)
            return false;
        ++segments;
        segmentEmpty = true;
    }
    return !segmentEmpty && (segments % 2 == 0) == document;
}

// Whether a collection group query can name this collection id.
inline bool isCollectionId(const QString& collectionId)
{
    return !collectionId.isEmpty() && !collectionId.contains(QLatin1Char('/'));
}

}  // namespace DocumentPaths
