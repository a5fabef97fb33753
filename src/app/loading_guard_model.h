#pragma once
#include "core/widgets/screen_model.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <memory>

class Clock;
class ClockTimer;
class RedirectSources;
class Router;

// The waiting page's logic: once the sign-in state has loaded, ask the router to decide again
// (which leads on from "/loading"); also checks every 500 ms while the page is shown.
class LoadingGuardModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
public:
    explicit LoadingGuardModel(QObject* parent = nullptr);
    LoadingGuardModel(RedirectSources& sources, Router& router, Clock& clock, QObject* parent = nullptr);
    ~LoadingGuardModel() override;

private:
    void attach(const ServiceSet* services) override;
    void follow(RedirectSources& sources, Router& router, Clock& clock);
    void onSignInChanged();
    void poll();

    RedirectSources* m_sources = nullptr;
    Router* m_router = nullptr;
    std::unique_ptr<ClockTimer> m_poll;
};
