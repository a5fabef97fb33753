#pragma once
#include <QProcessEnvironment>
#include <QRect>
#include <QString>

#include <functional>
#include <vector>

class QQuickView;
class QTemporaryDir;

// The app's own window in a child of a benchmark, started as the program starts it, and the
// parent's side: fresh starts and their figures.
namespace AppWindow {

QRect geometry();

// Creates the program's window and runs the event loop; `onFrame` runs after every frame.
int run(int argc, char** argv, const std::function<void(QQuickView&)>& onFrame);

// The router stands on a path starting with `prefix` and its page has loaded.
bool routeShown(QQuickView& view, const QString& prefix);
QString location(QQuickView& view);

// A first start: no stored route, settings, remote values or data, all kept under `home`.
QProcessEnvironment firstStart(const QTemporaryDir& home);

double median(std::vector<double> values);

}
