#pragma once
#include "core/services/update/app_version_info.h"
#include "core/widgets/screen_model.h"

#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class Updater;

// What the update bar and the update dialog share: the offer they hold and its download by
// hand, with its progress.
class UpdateOfferModel : public ScreenModel
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool downloading READ downloading NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
public:
    bool downloading() const { return m_downloading; }
    double progress() const { return m_progress; }

signals:
    void changed();
    // The package is staged: "Update downloaded! …" is due over whatever page shows.
    void staged();

protected:
    UpdateOfferModel(Updater* updater, QObject* parent);
    void attach(const ServiceSet* services) override;
    // Downloads the offer held, unless one runs; `ended` gets whether it was staged.
    void download(std::function<void(bool staged)> ended);
    static QString percentOf(double progress);

    QPointer<Updater> m_updater;
    std::optional<AppVersionInfo> m_info;

private:
    bool m_downloading = false;
    double m_progress = 0;
};

// The update bar above every page: shown once per life of the bar when the updater's silent
// attempts have run out and a fresh check still offers the staged build. Tapping it downloads
// by hand; closing it hides it for the run.
class UpdateBannerModel : public UpdateOfferModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(QString offerText READ offerText NOTIFY changed)
    Q_PROPERTY(QString percentText READ percentText NOTIFY changed)
public:
    explicit UpdateBannerModel(QObject* parent = nullptr) : UpdateBannerModel(nullptr, parent) {}
    UpdateBannerModel(Updater* updater, QObject* parent = nullptr);

    bool shown() const { return m_shown; }
    QString offerText() const;
    QString percentText() const { return percentOf(progress()); }

    Q_INVOKABLE void close();
    Q_INVOKABLE void startUpdate();

private:
    void attach(const ServiceSet* services) override;

    bool m_shown = false;
};

// The update dialog: opened by checkAndShow when the silent attempts have run out and a fresh
// check offers a newer build. A forced manifest has no "Later" and stays open on a tap outside.
class UpdateDialogModel : public UpdateOfferModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool open READ isOpen NOTIFY changed)
    Q_PROPERTY(QString versionText READ versionText NOTIFY changed)
    Q_PROPERTY(QString changelog READ changelog NOTIFY changed)
    Q_PROPERTY(bool forced READ forced NOTIFY changed)
    Q_PROPERTY(QString progressText READ progressText NOTIFY changed)
    Q_PROPERTY(QString downloadError READ downloadError NOTIFY changed)
    Q_PROPERTY(bool laterShown READ laterShown NOTIFY changed)
public:
    explicit UpdateDialogModel(QObject* parent = nullptr) : UpdateDialogModel(nullptr, parent) {}
    UpdateDialogModel(Updater* updater, QObject* parent = nullptr);

    bool isOpen() const { return m_open; }
    QString versionText() const;
    QString changelog() const { return m_info ? m_info->changelog : QString(); }
    bool forced() const { return m_info && m_info->forceUpdate; }
    QString progressText() const;
    QString downloadError() const { return m_error; }
    bool laterShown() const { return !forced() && !downloading(); }

    Q_INVOKABLE void checkAndShow();
    Q_INVOKABLE void later();
    // A tap outside the dialog: it closes unless the update is forced.
    Q_INVOKABLE void tapOutside();
    Q_INVOKABLE void startUpdate();

private:
    bool m_open = false;
    QString m_error;
};
