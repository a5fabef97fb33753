#pragma once
#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QString>

// The system print dialog for a prepared PDF: the user prints its pages as they are, or saves
// them as a file where the dialog offers it. Asked for by its interface, not as a plugin.
class PrintDialog : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Completes when the dialog closes, whatever the user chose; throws when the document
    // cannot be read or the dialog cannot be shown.
    virtual QCoro::Task<> layoutPdf(QByteArray pdf, QString documentName) = 0;
};
