/*
 * Finds the person's documents folder through Qt's standard paths.
 */
#include "xdg_documents_folder.h"

#include <QStandardPaths>

QString XdgDocumentsFolder::path() const
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}
