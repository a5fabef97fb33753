#pragma once
#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

// A file handed to the share sheet as bytes, with its type and the name it travels under.
struct SharedFile
{
    QByteArray bytes;
    QString mimeType;
    QString name;
};

// The system share sheet ("sharing"): the user picks the program that receives a text, or
// files with a text. Both complete when the sheet closes and throw where the system has none.
class ShareSheet : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // False where the system has no sheet: every share throws, and texts go to the clipboard.
    virtual bool hasSheet() const { return true; }
    virtual QCoro::Task<> shareText(QString text) = 0;
    virtual QCoro::Task<> shareFiles(QList<SharedFile> files, QString text) = 0;
};
