#pragma once
#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

// A file the user picked, with its content.
struct PickedFile
{
    QString name;
    QByteArray bytes;
};

// The system's file dialogs ("file_selector"). Cancelling either dialog gives nothing; a file
// that cannot be read or written throws with the system's reason.
class FilePicker : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // One file whose name ends in one of the extensions (without dots), with its bytes.
    virtual QCoro::Task<std::optional<PickedFile>> pickFile(QStringList extensions) = 0;
    // Asks where to keep `bytes` under the suggested name and writes them there; the path.
    virtual QCoro::Task<std::optional<QString>> saveFile(QString title, QString suggestedName,
                                                          QStringList extensions, QByteArray bytes) = 0;
};
