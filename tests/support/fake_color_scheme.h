#pragma once
#include "core/platform/system_color_scheme.h"

// The desktop's light or dark preference as the test sets it.
class FakeColorScheme final : public SystemColorScheme
{
    Q_OBJECT
public:
    bool prefersDark() const override { return m_dark; }
    void setDark(bool dark)
    {
        m_dark = dark;
        emit changed();
    }

private:
    bool m_dark = false;
};
