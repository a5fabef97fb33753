#pragma once
#include <QObject>
#include <QString>

// The system clipboard: texts the user copies to paste elsewhere (links, codes).
class Clipboard : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void setText(const QString& text) = 0;
    virtual QString text() const = 0;
};
