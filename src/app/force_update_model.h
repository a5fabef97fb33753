#pragma once
#include "core/widgets/screen_model.h"

#include <QPointer>
#include <QtQml/qqmlregistration.h>

class Updater;

// The forced-update screen's download: check, download with progress, then offer the restart.
// Ready with the button shown, Loading while it downloads; every way but success fails with
// the button back and an error text.
class ForceUpdateModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(QString progressText READ progressText NOTIFY changed)
    Q_PROPERTY(bool readyToRestart READ readyToRestart NOTIFY changed)
public:
    explicit ForceUpdateModel(QObject* parent = nullptr);
    ForceUpdateModel(Updater* updater, QObject* parent = nullptr);

    bool downloading() const { return status() == Status::Loading; }
    double progress() const { return m_progress; }
    QString progressText() const;
    bool readyToRestart() const { return m_ready; }

    Q_INVOKABLE void update();
    Q_INVOKABLE void restart();

signals:
    void changed();

private:
    void attach(const ServiceSet* services) override;

    QPointer<Updater> m_updater;
    double m_progress = 0;
    bool m_ready = false;
};
