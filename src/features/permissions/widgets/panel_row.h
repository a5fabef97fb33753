#pragma once
#include "features/permissions/models/permission_editor.h"
#include "domain/permissions/permission_panels.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>

// One panel of a permission editor's matrix: its category, its label and what each action's
// cell shows. A cell is -1 for an action the panel does not support, 0 unticked, 1 ticked.
struct PanelRow
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString category MEMBER category)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(PermissionPanelDef panel READ panelDef)
    Q_PROPERTY(int view MEMBER view)
    Q_PROPERTY(int create MEMBER create)
    Q_PROPERTY(int update MEMBER update)
    Q_PROPERTY(int remove MEMBER remove)
    Q_PROPERTY(int fill MEMBER fill)
public:
    static constexpr int unsupported = -1;

    QString id;          // the panel route
    QString category;
    QString label;
    PermissionPanelDef panel;
    int view = unsupported;
    int create = unsupported;
    int update = unsupported;
    int remove = unsupported;   // the delete action
    int fill = 0;               // PermissionEditor::RowFill

    PermissionPanelDef panelDef() const { return panel; }

    // The categories in the editors' order, each with its panels in table order; a category
    // without panels is left out.
    static const QStringList& categories();
    static QList<PanelRow> rowsOf(const PermissionEditor& editor);

    friend bool operator==(const PanelRow& a, const PanelRow& b)
    {
        return a.id == b.id && a.view == b.view && a.create == b.create && a.update == b.update &&
               a.remove == b.remove && a.fill == b.fill;
    }
};

Q_DECLARE_METATYPE(PanelRow)
