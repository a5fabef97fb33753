#pragma once
#include <QObject>
#include <QString>

// The user's documents folder, where exports are written.
class DocumentsFolder : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QString path() const = 0;
};
