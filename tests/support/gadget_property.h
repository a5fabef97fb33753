#pragma once
#include <QMetaProperty>
#include <QString>
#include <QVariant>

// Reads a record's property by name, as QML sees it, so read rules can be table rows.
template <typename Gadget>
QVariant gadgetProperty(const Gadget& gadget, const QString& name)
{
    const QMetaObject& meta = Gadget::staticMetaObject;
    const int index = meta.indexOfProperty(name.toLatin1().constData());
    return index < 0 ? QVariant(QStringLiteral("<no property %1>").arg(name)) : meta.property(index).readOnGadget(&gadget);
}
