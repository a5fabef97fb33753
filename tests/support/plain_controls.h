#pragma once
#include <QMetaObject>
#include <QObject>
#include <QQuickItem>
#include <QSet>
#include <QStringList>

// The dialogs, switches and card panes under `root` that are the style's own instead of the
// shared AppDialog, AppSwitch and AppCard, each named by its kind and object name. Pages,
// scroll views and tool bars are panes too, but not cards, so only a plain Pane or Frame counts.
inline QStringList plainControls(QObject* root)
{
    const auto shared = [](const QMetaObject* meta) {
        for (; meta; meta = meta->superClass()) {
            const QByteArray name = meta->className();
            if (name.startsWith("AppDialog_QMLTYPE") || name.startsWith("AppSwitch_QMLTYPE")
                || name.startsWith("AppCard_QMLTYPE"))
                return true;
        }
        return false;
    };
    const auto nativeClass = [](const QMetaObject* meta) {
        while (meta && QByteArray(meta->className()).contains("_QMLTYPE_"))
            meta = meta->superClass();
        return meta ? QByteArray(meta->className()) : QByteArray();
    };
    QStringList found;
    QSet<QObject*> seen;
    const auto visit = [&](const auto& self, QObject* object) -> void {
        if (!object || seen.contains(object))
            return;
        seen.insert(object);
        const QMetaObject* meta = object->metaObject();
        const QByteArray native = nativeClass(meta);
        const char* kind = object->inherits("QQuickDialog")   ? "Dialog"
                         : object->inherits("QQuickSwitch")   ? "Switch"
                         : native == "QQuickPane"             ? "Pane"
                         : native == "QQuickFrame"            ? "Frame"
                                                              : nullptr;
        if (kind && !shared(meta))
            found << QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(kind), object->objectName());
        for (QObject* child : object->children())
            self(self, child);
        if (auto* item = qobject_cast<QQuickItem*>(object))
            for (QQuickItem* child : item->childItems())
                self(self, child);
    };
    visit(visit, root);
    return found;
}
