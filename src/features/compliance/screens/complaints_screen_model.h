#pragma once
#include "core/providers/record_list_model.h"
#include "features/compliance/providers/register_providers.h"
#include "features/permissions/widgets/rights_page_model.h"

#include <QStringList>
#include <QtQml/qqmlregistration.h>

// One complaint as its card shows it.
struct ComplaintRow
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString glyph MEMBER glyph)
    Q_PROPERTY(QString description MEMBER description)
    Q_PROPERTY(QString subtitle MEMBER subtitle)
    Q_PROPERTY(QString status MEMBER status)
    Q_PROPERTY(QString statusLabel MEMBER statusLabel)
    Q_PROPERTY(QString colour MEMBER colour)
    Q_PROPERTY(bool resolved MEMBER resolved)
public:
    QString id;
    QString glyph;
    QString description;
    QString subtitle;      // "Food • Asha", "Billing • Anonymous"
    QString status;        // the status's name
    QString statusLabel;
    QString colour;        // the status's colour
    bool resolved = false;

    static ComplaintRow of(const ComplaintModel& complaint);
    friend bool operator==(const ComplaintRow&, const ComplaintRow&) = default;
};

Q_DECLARE_METATYPE(ComplaintRow)

// "/complaints": the newest fifty complaints, or every open and investigating one; the add
// sheet, the status menu and deleting resolved ones. Writes go with the rights shown.
class ComplaintsScreenModel : public RightsPageModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RecordListModel* complaints READ complaints CONSTANT)
    Q_PROPERTY(QString notice READ notice NOTIFY statusChanged)
    Q_PROPERTY(bool showAll READ showAll NOTIFY showAllChanged)
    Q_PROPERTY(QStringList categoryChoices READ categoryChoices CONSTANT)
    Q_PROPERTY(QStringList statusChoices READ statusChoices CONSTANT)
    Q_PROPERTY(bool saving READ saving NOTIFY runningActionsChanged)
public:
    static inline const QString addAction = QStringLiteral("addComplaint");
    static inline const QString statusAction = QStringLiteral("complaintStatus");
    static inline const QString deleteAction = QStringLiteral("deleteComplaint");

    explicit ComplaintsScreenModel(QObject* parent = nullptr);
    explicit ComplaintsScreenModel(const ServiceSet& services, QObject* parent = nullptr);

    RecordListModel* complaints() { return &m_rows; }
    const QList<ComplaintRow>& shownComplaints() const { return m_rows.records(); }
    // "Error: " and the error, or "No complaints"; else empty.
    QString notice() const;
    bool showAll() const { return m_showAll; }
    // "All" (the newest fifty) or "Active Only" (open and investigating, all of them).
    Q_INVOKABLE void toggleShowAll();
    // The category drop-down: glyph, a blank and label, food first.
    static QStringList categoryChoices();
    // The status menu's names: open, investigating, resolved (closed is never offered).
    static QStringList statusChoices();
    Q_INVOKABLE static QString statusLabelOf(const QString& status);
    bool saving() const { return isRunning(addAction); }

    // The add sheet opens only with the create right.
    Q_INVOKABLE bool openForm();
    // "Submit Complaint": nothing while the description is blank. `complaintAdded` closes the
    // sheet; a failure shows in red and keeps it.
    Q_INVOKABLE void addComplaint(int category, const QString& description, const QString& customerName);
    // A choice of the status menu; nothing without the update right.
    Q_INVOKABLE void changeStatus(const QString& complaintId, const QString& status);
    // After "Delete" was confirmed.
    Q_INVOKABLE void deleteComplaint(const QString& complaintId);

signals:
    void showAllChanged();
    void complaintAdded();

private:
    void attach(const ServiceSet* services) override;
    void watchList();
    void showComplaints();
    void sayFailure(const QString& error) { say(error, SnackBarTone::error); }

    ProviderHandle<ActiveComplaintsProvider> m_active;
    ProviderHandle<AllComplaintsProvider> m_all;
    RecordList<ComplaintRow> m_rows;
    bool m_showAll = true;
    RoutePermissionState m_formRights;
};
