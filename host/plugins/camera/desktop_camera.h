#pragma once
#include "core/platform/camera.h"

// The desktop has no live camera for evidence photos: every start fails at once, as an
// unsupported operation, naming where a capture can be made.
class DesktopCamera final : public Camera
{
    Q_OBJECT
public:
    using Camera::Camera;

    QCoro::Task<std::unique_ptr<CameraController>> start() override;
};
