#pragma once
#include "core/platform/print_dialog.h"
#include "core/platform/share_sheet.h"
#include "core/platform/url_launcher.h"

#include <QList>
#include <QStringList>
#include <QUrl>

#include <stdexcept>

// A link opener that keeps every address it was asked about and opened; the schemes it can
// open are the test's to set.
class FakeUrlLauncher final : public UrlLauncher
{
    Q_OBJECT
public:
    QStringList openableSchemes{QStringLiteral("https")};
    bool launchFails = false;
    QList<QUrl> asked;
    QList<QUrl> launched;

    QCoro::Task<bool> canLaunchUrl(QUrl url) override
    {
        asked << url;
        co_return openableSchemes.contains(url.scheme());
    }
    QCoro::Task<bool> launchUrl(QUrl url) override
    {
        if (launchFails)
            co_return false;
        launched << url;
        co_return true;
    }
};

// A share sheet that keeps what it was given, or refuses as a system without one does.
class FakeShareSheet final : public ShareSheet
{
    Q_OBJECT
public:
    QString refusal;                 // not empty: every share throws it
    bool sheetless = false;          // a system without a sheet, as the desktop is
    QStringList texts;
    QList<QList<SharedFile>> files;

    bool hasSheet() const override { return !sheetless; }
    QCoro::Task<> shareText(QString text) override
    {
        refuseIfAsked();
        texts << text;
        co_return;
    }
    QCoro::Task<> shareFiles(QList<SharedFile> shared, QString text) override
    {
        refuseIfAsked();
        files << shared;
        texts << text;
        co_return;
    }

private:
    void refuseIfAsked() const
    {
        if (!refusal.isEmpty())
            throw std::runtime_error(refusal.toStdString());
    }
};

// A print dialog that is closed at once; it keeps the documents it was shown, or fails as one
// that cannot be shown.
class FakePrintDialog final : public PrintDialog
{
    Q_OBJECT
public:
    QList<QByteArray> documents;
    QStringList names;
    QString failure;   // not empty: every preview throws it

    QCoro::Task<> layoutPdf(QByteArray pdf, QString documentName) override
    {
        if (!failure.isEmpty())
            throw std::runtime_error(failure.toStdString());
        documents << pdf;
        names << documentName;
        co_return;
    }
};
