#pragma once
#include <QObject>

// The desktop's light or dark preference, for a theme that follows the system. The host reads
// it from the desktop's colour-scheme setting; while the desktop has not answered (or has no
// such setting) it prefers light.
class SystemColorScheme : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool prefersDark() const = 0;

signals:
    void changed();
};
