#pragma once
#include <QString>

// The desktop shell's page header: whether it shows, and the crumb naming the section.
namespace WebHeader {

// Hidden on the panels that carry their own title bar.
bool isShown(const QString& location);
// The section crumb after "Home" and "/".
QString sectionCrumb(const QString& location);
// The unread count as the sidebar's pill shows it ("99+" from 100); empty for none.
QString unreadPillText(int count);
// The bell's tooltip: "Notifications" without unread ones, "7 unread notifications" with them,
// none while the count loads or has failed.
QString bellTooltip(bool loaded, int count);

}
