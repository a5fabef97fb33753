#pragma once
#include "core/platform/platform_registry.h"

#include <QObject>
#include <QPoint>
#include <QSize>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>

class QQmlEngine;
class QQuickView;

// The main window: a Qt Quick view filling the window, the platform plugins registered before
// the logic starts, and the logic's root document inside it.
class MainWindow : public QObject
{
    Q_OBJECT
public:
    using LogicEntry = std::function<QUrl(QQmlEngine&, PlatformRegistry&, const QStringList&)>;

    MainWindow(QStringList entryArguments, LogicEntry entry);
    ~MainWindow() override;

    // Registers the plugins, starts the engine and the logic, then creates the window hidden and
    // loads the root; the window shows with its first frame. False when the view or the root
    // cannot be made, in which case nothing stays on screen.
    bool create(const QString& title, QPoint origin, QSize logicalSize);

    // Restores and raises the window; when the window system refuses the focus, the taskbar
    // entry is highlighted until the window comes forward.
    void activate();

    QQuickView* view() const { return m_view.get(); }
    PlatformRegistry& platform() { return m_platform; }

signals:
    void firstFrameShown();

private:
    QStringList m_entryArguments;
    LogicEntry m_entry;
    PlatformRegistry m_platform;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickView> m_view;
};
