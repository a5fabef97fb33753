/*
 * Names the captures folder below the app's data location without creating it.
 */
#include "features/cleanliness/services/capture_folder.h"

#include <QDir>
#include <QStandardPaths>

CaptureFolder CaptureFolder::standard()
{
    return {QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("cleanliness_captures"))};
}
