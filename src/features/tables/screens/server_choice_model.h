#pragma once
#include "core/providers/provider.h"
#include "core/providers/record_list_model.h"
#include "core/widgets/screen_model.h"
#include "models/staff_model.h"
#include "models/table_model.h"

#include <QVariant>
#include <QtQml/qqmlregistration.h>

class ActiveStaffStreamProvider;

// The server dialog of a table: the store's active PIN staff by name, live while it is open,
// with the table's assigned server marked. Loading, "Could not load staff" and "No active staff
// available" are its status; the choice itself goes through the tables page.
class ServerChoiceModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant table READ table WRITE setTable NOTIFY tableChanged)
    Q_PROPERTY(QString title READ title NOTIFY tableChanged)
    Q_PROPERTY(QString assignedServerId READ assignedServerId NOTIFY tableChanged)
    Q_PROPERTY(bool showsUnassign READ showsUnassign NOTIFY tableChanged)
    Q_PROPERTY(RecordListModel* staff READ staff CONSTANT)
public:
    explicit ServerChoiceModel(QObject* parent = nullptr);
    explicit ServerChoiceModel(const ServiceSet& services, QObject* parent = nullptr);
    ~ServerChoiceModel() override;

    QVariant table() const { return QVariant::fromValue(m_table); }
    void setTable(const QVariant& table);
    QString title() const;
    QString assignedServerId() const { return m_table.assignedServerId.value_or(QString()); }
    // The table has the field, even empty.
    bool showsUnassign() const { return m_table.assignedServerId.has_value(); }
    RecordListModel* staff() { return &m_staff; }
    const QList<StaffModel>& shownStaff() const { return m_staff.records(); }

signals:
    void tableChanged();

private:
    void attach(const ServiceSet* services) override;
    void showStaff();

    TableModel m_table;
    ProviderHandle<ActiveStaffStreamProvider> m_live;
    RecordList<StaffModel> m_staff;
};
