#pragma once
#include <QQuickItem>
#include <QString>

// An item of the scene by its name, list and repeater delegates included (they are children
// of the scene, not of the objects that made them).
inline QQuickItem* itemNamed(QQuickItem* root, const QString& name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    const QList<QQuickItem*> children = root->childItems();
    for (QQuickItem* child : children)
        if (QQuickItem* found = itemNamed(child, name))
            return found;
    return nullptr;
}
