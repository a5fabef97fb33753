#include "plugins/camera/desktop_camera.h"

#include "core/data/db/database_error.h"

QCoro::Task<std::unique_ptr<CameraController>> DesktopCamera::start()
{
    throw DatabaseError::unsupported(QStringLiteral("Capture on an Android phone, iPhone, or HTTPS phone browser."));
    co_return std::unique_ptr<CameraController>();
}
