#pragma once
#include <QString>

// Where this device keeps the copies of captures awaiting their upload: "cleanliness_captures"
// in the app's data folder.
struct CaptureFolder
{
    QString path;

    static CaptureFolder standard();
};
