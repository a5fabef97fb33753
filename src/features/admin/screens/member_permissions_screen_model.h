#pragma once
#include "domain/permissions/store_member.h"
#include "features/permissions/widgets/permission_editor_model.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

// "/members/permissions": one member's permission mode, custom and revoked maps, edited against
// the role's defaults and shown as the effective rights they give; saved on request when the
// caller may update "/members", one save at a time. The owner's record is not edited.
class MemberPermissionsScreenModel : public PermissionEditorModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant member READ member WRITE setMember NOTIFY memberChanged)
    Q_PROPERTY(QString title READ title NOTIFY memberChanged)
    Q_PROPERTY(bool ownerRecord READ ownerRecord NOTIFY memberChanged)
    Q_PROPERTY(QVariantList templates READ templates CONSTANT)
    Q_PROPERTY(bool canSave READ canSave NOTIFY edited)
public:
    explicit MemberPermissionsScreenModel(QObject* parent = nullptr);
    MemberPermissionsScreenModel(const ServiceSet& services, const StoreMember& member, QObject* parent = nullptr);
    ~MemberPermissionsScreenModel() override;

    QVariant member() const { return m_argument; }
    // A stored member record with its "uid", as the members list passes it.
    void setMember(const QVariant& argument);
    QString title() const;
    bool ownerRecord() const;
    // Every role but the owner: {role, text "Apply <label> template"}.
    QVariantList templates() const;
    bool canSave() const { return dirty() && !saving() && canUpdate(); }

    Q_INVOKABLE void tick(const QString& route, const QString& action, bool ticked);
    Q_INVOKABLE void applyTemplate(const QString& role);
    Q_INVOKABLE void grantAll();
    Q_INVOKABLE void revokeAll();
    // Ignored while a save runs.
    Q_INVOKABLE void save();

signals:
    void memberChanged();

private:
    void attach(const ServiceSet* services) override;
    QString roleLabel() const override;
    void show(StoreMember member);

    QVariant m_argument;
    std::optional<StoreMember> m_member;
};
