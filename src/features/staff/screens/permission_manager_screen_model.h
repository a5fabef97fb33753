#pragma once
#include "features/permissions/widgets/permission_editor_model.h"
#include "models/staff_model.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The permission manager of one PIN staff member: mode, custom and revoked maps against the
// staff role's defaults, shown as the effective rights they give. Saving needs the update
// right on "/staff", locks the edits while it runs, refreshes this device's staff session when
// it is the edited member's, and closes the page.
class PermissionManagerScreenModel : public PermissionEditorModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant staff READ staff WRITE setStaff NOTIFY staffChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY staffChanged)
    Q_PROPERTY(QVariantList templates READ templates CONSTANT)
    Q_PROPERTY(bool canSave READ canSave NOTIFY edited)
public:
    explicit PermissionManagerScreenModel(QObject* parent = nullptr);
    PermissionManagerScreenModel(const ServiceSet& services, const StaffModel& staff, QObject* parent = nullptr);
    ~PermissionManagerScreenModel() override;

    QVariant staff() const { return m_staff ? QVariant::fromValue(*m_staff) : QVariant(); }
    void setStaff(const QVariant& staff);
    // "<emoji> <name> — <role>".
    QString subtitle() const;
    // The quick templates: {value, text}; "all", "none", then each staff role.
    QVariantList templates() const;
    bool canSave() const { return !saving() && canUpdate(); }

    Q_INVOKABLE void toggle(const QString& route, const QString& action);
    Q_INVOKABLE void toggleRow(const QString& route);
    Q_INVOKABLE void chooseTemplate(const QString& value);
    Q_INVOKABLE void save();

signals:
    void staffChanged();
    // The save succeeded: the page goes back.
    void closeRequested();

private:
    void attach(const ServiceSet* services) override;
    QString roleLabel() const override;
    void show(StaffModel staff);

    std::optional<StaffModel> m_staff;
};
