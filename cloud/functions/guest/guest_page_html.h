#pragma once
#include "server/cloud_request.h"

#include "domain/guest/menu_palette.h"

#include <QString>

// The frame of every guest page: the template's colours, a narrow column, a strict CSP (only
// the pages' own script, forms to this origin only). Titles are escaped here; `content` is markup already.
namespace GuestPageHtml {
CloudReply page(int status, const QString& title, const QString& content, MenuTemplate menuTemplate = MenuTemplate::organic);
QString text(const QString& outside);
}
