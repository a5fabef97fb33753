#pragma once
#include "core/widgets/screen_model.h"
#include "features/staff/models/register_rows.h"

#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// "/cash-register/record": one register as it was when its row was tapped, read-only; it makes
// no queries.
class CashRegisterRecordScreenModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant record READ record WRITE setRecord NOTIFY recordChanged)
    Q_PROPERTY(QString staffName READ staffName NOTIFY recordChanged)
    Q_PROPERTY(QString openedText READ openedText NOTIFY recordChanged)
    Q_PROPERTY(QString closedText READ closedText NOTIFY recordChanged)
    Q_PROPERTY(QVariantList lines READ lines NOTIFY recordChanged)
    Q_PROPERTY(QVariantList movements READ movements NOTIFY recordChanged)
public:
    explicit CashRegisterRecordScreenModel(QObject* parent = nullptr);

    // A CashRegisterModel.
    QVariant record() const { return m_record ? QVariant::fromValue(*m_record) : QVariant(); }
    void setRecord(const QVariant& record);
    // The stored name, "Not assigned" when it is empty (blanks are shown as stored).
    QString staffName() const;
    // "Opened 05 Mar 2026, 09:05 AM".
    QString openedText() const;
    // "Closed …" for a closed register, else empty.
    QString closedText() const;
    QVariantList lines() const;
    QVariantList movements() const;

signals:
    void recordChanged();

private:
    void attach(const ServiceSet*) override {}

    std::optional<CashRegisterModel> m_record;
};
