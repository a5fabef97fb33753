#pragma once
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

class Updater;

// The forced-update screen's download: check, download with progress, then offer the restart.
// Every way but success ends with the button back and an error text.
class ForceUpdateModel : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(bool downloading READ downloading NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(QString progressText READ progressText NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(bool readyToRestart READ readyToRestart NOTIFY changed)
public:
    explicit ForceUpdateModel(QObject* parent = nullptr);
    ForceUpdateModel(Updater* updater, QObject* parent = nullptr);

    void classBegin() override {}
    void componentComplete() override;

    bool downloading() const { return m_downloading; }
    double progress() const { return m_progress; }
    QString progressText() const;
    QString errorText() const { return m_errorText; }
    bool readyToRestart() const { return m_ready; }

    Q_INVOKABLE void update();
    Q_INVOKABLE void restart();

signals:
    void changed();

private:
    QPointer<Updater> m_updater;
    bool m_downloading = false;
    double m_progress = 0;
    QString m_errorText;
    bool m_ready = false;
};
