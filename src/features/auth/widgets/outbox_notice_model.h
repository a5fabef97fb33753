#pragma once
#include "core/widgets/screen_model.h"

#include <QPointer>
#include <QtQml/qqmlregistration.h>

class ServiceSet;

// Where a message the page just sent really went: with no mail server set, the local cloud's
// "Outbox" page on this machine holds it, and the notice opens that page in the browser.
class OutboxNoticeModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString address READ address NOTIFY changed)
    Q_PROPERTY(QString hint READ hint NOTIFY changed)
public:
    explicit OutboxNoticeModel(QObject* parent = nullptr);
    explicit OutboxNoticeModel(const ServiceSet& services, QObject* parent = nullptr);

    // The outbox page's address; empty when messages leave this machine.
    const QString& address() const { return m_address; }
    // What to do by hand when the browser could not be opened.
    const QString& hint() const { return m_hint; }
    Q_INVOKABLE void open();

signals:
    void changed();

protected:
    void attach(const ServiceSet* services) override;

private:
    QPointer<const ServiceSet> m_services;
    QString m_address;
    QString m_hint;
};
