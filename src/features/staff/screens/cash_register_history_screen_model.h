#pragma once
#include "core/providers/provider_base.h"
#include "core/providers/record_list_model.h"
#include "core/widgets/screen_model.h"
#include "models/cash_register_model.h"

#include <QtQml/qqmlregistration.h>

class RegisterHistoryProvider;
class StaffRegisterHistoryProvider;

// One register of the history list.
struct RegisterHistoryRow
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString staffName MEMBER staffName)
    Q_PROPERTY(QString subtitle MEMBER subtitle)
    Q_PROPERTY(QString trailing MEMBER trailing)
    Q_PROPERTY(bool open MEMBER open)
public:
    QString id;
    QString staffName;   // as stored
    QString subtitle;    // "05 Mar 2026, 09:05 AM\nExpected: Rs. 1180.00"
    QString trailing;    // "Open", or "Variance: Rs. -20.00"
    bool open = false;

    static RegisterHistoryRow of(const CashRegisterModel& reg);
    friend bool operator==(const RegisterHistoryRow&, const RegisterHistoryRow&) = default;
};
Q_DECLARE_METATYPE(RegisterHistoryRow)

// "/cash-register/history": a person's registers (the navigation's staff id), or without one
// every register of the store, newest first; a row leads to its record page.
class CashRegisterHistoryScreenModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString staffId READ staffId WRITE setStaffId NOTIFY staffIdChanged)
    Q_PROPERTY(RecordListModel* rows READ rows CONSTANT)
    Q_PROPERTY(QString notice READ notice NOTIFY statusChanged)
public:
    explicit CashRegisterHistoryScreenModel(QObject* parent = nullptr);
    CashRegisterHistoryScreenModel(const ServiceSet& services, const QString& staffId, QObject* parent = nullptr);
    ~CashRegisterHistoryScreenModel() override;

    QString staffId() const { return m_staffId; }
    void setStaffId(const QString& id);
    RecordListModel* rows() { return &m_rows; }
    const QList<RegisterHistoryRow>& shownRows() const { return m_rows.records(); }
    // "Error: " and the error, "No cash register history yet", else empty.
    QString notice() const;
    // The extra of the record page: {"register"} as listed now; empty for one no longer listed.
    Q_INVOKABLE QVariantMap recordExtra(const QString& registerId) const;

signals:
    void staffIdChanged();

private:
    void attach(const ServiceSet* services) override;
    void watch();
    void show();
    const QList<CashRegisterModel>* listed() const;

    const ServiceSet* m_services = nullptr;
    QString m_staffId;
    ProviderHandle<StaffRegisterHistoryProvider> m_person;
    ProviderHandle<RegisterHistoryProvider> m_all;
    RecordList<RegisterHistoryRow> m_rows;
};
