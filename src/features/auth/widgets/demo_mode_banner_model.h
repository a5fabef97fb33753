#pragma once
#include "core/widgets/screen_model.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

class Clock;
class ClockTimer;
class DemoSession;

// The demo bar's logic: shown only while a demo runs; exit, register and reset go to the
// sign-in state, and a reset reports back in a snack bar for four seconds.
class DemoModeBannerModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString snackText READ snackText NOTIFY snackTextChanged)
public:
    explicit DemoModeBannerModel(QObject* parent = nullptr);
    DemoModeBannerModel(DemoSession* session, Clock& clock, QObject* parent = nullptr);
    ~DemoModeBannerModel() override;

    bool shown() const;
    bool busy() const { return m_busy; }
    // The snack bar's text while it shows, else empty.
    QString snackText() const { return m_snackText; }

    // "Exit Demo": ends the demo, then asks for the sign-in page (leftForLogin).
    Q_INVOKABLE void exitDemo();
    // "Register": ends the demo; the route decision takes the signed-out user on.
    Q_INVOKABLE void registerAccount();
    // "Reset Demo": only while the bar is shown.
    Q_INVOKABLE void resetDemo();

signals:
    void shownChanged();
    void busyChanged();
    void snackTextChanged();
    void leftForLogin();

private:
    void attach(const ServiceSet* services) override;
    void follow(DemoSession* session, Clock& clock);
    void endDemo(bool thenLogin);
    void setBusy(bool busy);
    void showSnack(const QString& text);

    QPointer<DemoSession> m_session;
    std::unique_ptr<ClockTimer> m_snackTimer;
    bool m_busy = false;
    QString m_snackText;
};
