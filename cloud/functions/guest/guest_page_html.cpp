/*
 * Builds the complete HTML reply of a guest page: a style sheet coloured by the chosen menu
 * template, a frame with header and main part, and the headers that limit what the browser may
 * load. page() escapes the title itself but inserts the content as it is given. Whoever composes
 * the content must therefore pass outside values through text() first.
 */
#include "functions/guest/guest_page_html.h"

namespace GuestPageHtml {

// Escapes the angle brackets, the ampersand and the double quote, so a name like "Tea & Co" shows
// as typed. The single quote is not changed, so a value used in an attribute belongs between
// double quotes.
QString text(const QString& outside)
{
    return outside.toHtmlEscaped();
}

// The title goes in plain, for both the browser tab and the header; one already escaped would be
// escaped twice and show its entities. `status` becomes the reply's HTTP code, so error pages can
// share this frame.
CloudReply page(int status, const QString& title, const QString& content, MenuTemplate menuTemplate)
{
    const MenuPalette& colours = MenuPalettes::of(menuTemplate);
    // Markers in order: %1 page, %2 text, %3 font family, %4 card, %5 card radius, %6 card border,
    // %7 muted, %8 accent, %9 text on accent, %10 outline. Two digits are read as one marker, so a
    // 0 typed right after %1 would turn it into %10; a percent sign before a semicolon, as in
    // 100%;, stays. The leading [hidden] rule needs !important because classes such as .item set
    // display and would show a hidden element. Colours like #7575751A carry their opacity in the
    // last two digits: 1A is 26 of 255, about a tenth.
    const QString style =
        QStringLiteral("[hidden]{display:none!important}body{margin:0;background:%1;color:%2;font-family:%3}"
                       "header{background:%1;color:%2;text-align:center;padding:14px;font-size:20px}"
                       "main{max-width:430px;margin:0 auto;padding:12px}"
                       "@media(min-width:600px){main{max-width:900px}}"
                       ".card{background:%4;border-radius:%5px;border:%6;padding:12px;margin:10px 0}"
                       ".muted{color:%7}.price{font-weight:800}"
                       "h1,h2{font-weight:800}"
                       "button{background:%8;color:%9;border:0;border-radius:20px;padding:10px 18px;font-size:16px}"
                       "input,textarea{width:100%;box-sizing:border-box;padding:8px;margin:4px 0}"
                       ".qty,input[name=guests]{width:5em}.item{display:flex;gap:10px;align-items:flex-start}"
                       ".details{flex:1;min-width:0}.details h3{margin:0 0 4px}.order{text-align:right}"
                       ".photo{width:80px;height:80px;flex:none;border-radius:%5px;object-fit:cover;display:flex;"
                       "align-items:center;justify-content:center;font-size:32px;background:%10}"
                       ".hero{width:100%;max-height:200px;object-fit:cover;border-radius:%5px}"
                       ".logo{width:72px;height:72px;border-radius:50%;object-fit:cover;display:block;margin:8px auto}"
                       "h1{text-align:center;margin-bottom:0}h1+.muted{text-align:center;margin-top:4px}"
                       "section>h2{display:inline-block;margin:16px 0 0 8px}.headingIcon{font-size:22px}"
                       ".subtitle{font-style:italic;font-size:13px;color:%7;margin:0 0 8px}"
                       ".subtitle::after{content:'';display:inline-block;width:28px;height:3px;margin-left:8px;"
                       "vertical-align:middle;background:#D4AF37}"
                       ".spice{font-size:12px;margin:2px 0}.allergens{font-size:10px;color:#F57C00;margin:2px 0}"
                       ".special{display:inline-block;font-size:12px;color:#502B13;background:#FFECB3;"
                       "border-radius:6px;padding:2px 6px;margin:2px 0}"
                       ".chips{display:flex;gap:6px;overflow-x:auto;margin:8px 0}"
                       ".chips .chip{float:none;flex:none;background:transparent;color:%2;border:1px solid %10;"
                       "border-radius:16px;padding:6px 12px;font-size:14px}"
                       ".chips .chip.selected{background:%8;color:%9}"
                       "#cartBadge{margin-left:8px;font-size:14px}"
                       ".quiet{position:absolute;width:1px;height:1px;overflow:hidden;clip:rect(0 0 0 0)}"
                       ".name{display:flex;gap:6px;align-items:baseline}.summary,#checkoutLine{white-space:pre}"
                       ".rating{display:flex;align-items:center;gap:8px;margin:10px 0}.rating span{width:100px;flex:none}"
                       ".rating input{flex:1;width:auto;margin:0}.rating b{flex:none}"
                       ".line{display:flex;justify-content:space-between;margin:8px 0}"
                       ".total{border-top:1px solid %10;padding-top:8px}.total b{display:flex;flex:1;justify-content:space-between}"
                       ".steps{list-style:none;padding:0}.steps li{display:flex;align-items:center;gap:10px;margin:10px 0;"
                       "font-size:18px}.steps li::before{content:'';width:28px;height:28px;border-radius:50%;"
                       "background:#E0E0E0}.steps li.active::before{background:%8}.steps li.done::before{background:#2E7D32}"
                       ".centred{text-align:center;font-size:18px}input[type=range]{accent-color:%8}"
                       ".thanks{text-align:center;padding-top:24px}.thanks .sign{font-size:64px;color:#2E7D32;margin:0}"
                       "a.outlined{display:inline-block;border:1px solid %8;color:%8;border-radius:20px;padding:10px 18px;"
                       "text-decoration:none}"
                       ".step{color:%7}.step.done{color:#2E7D32}.step.active{font-weight:bold}"
                       ".summary{position:sticky;bottom:12px;display:block;margin:12px auto}"
                       ".stepper{padding:4px 12px;margin:0 4px;border-radius:8px}"
                       ".chip{border-radius:8px;padding:2px 8px;font-size:12px;float:right}"
                       ".chip.grey{color:#757575;background:#7575751A}.chip.orange{color:#EF6C00;background:#EF6C001A}"
                       ".chip.green{color:#2E7D32;background:#2E7D321A}.chip.blue{color:#1565C0;background:#1565C01A}")
            .arg(colours.page.name(), colours.text.name(),
                 colours.serifHeadings ? QStringLiteral("serif") : QStringLiteral("sans-serif"), colours.card.name(),
                 QString::number(colours.cardRadius),
                 colours.cardBorder ? QStringLiteral("1px solid ") + colours.outline.name() : QStringLiteral("0"),
                 colours.muted.name(), colours.accent.name(), colours.onAccent.name(), colours.outline.name());
    // One arg() call with all three values replaces the markers in a single pass. Chained calls
    // would search the inserted text again, and a "%2" inside a dish name or the style sheet could
    // be taken for a marker. The script sits in the head but is deferred, so it runs once the body
    // has been parsed.
    const QString html = QStringLiteral("<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\">"
                                        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                                        "<title>%1</title><style>%2</style><script src=\"/guest.js\" defer></script></head>"
                                        "<body><header>%1</header>"
                                        "<main>%3</main></body></html>")
                             .arg(text(title), style, content);
    // The policy starts from 'none' and opens only what the page uses: scripts and requests of the
    // same origin, images over https or as data, and forms sent back here. Inline styles are
    // allowed because the style sheet is embedded above, while inline scripts and handler
    // attributes in the content don't run. A new kind of resource, such as a web font, needs its
    // own entry here. X-Frame-Options repeats the ban on framing for browsers that ignore
    // frame-ancestors, and no-store keeps the page out of caches.
    return {status, QByteArrayLiteral("text/html; charset=utf-8"), html.toUtf8(),
            {{"Content-Security-Policy", "default-src 'none'; script-src 'self'; connect-src 'self'; "
                                         "style-src 'unsafe-inline'; img-src https: data:; "
                                         "form-action 'self'; frame-ancestors 'none'"},
             {"X-Frame-Options", "DENY"},
             {"X-Content-Type-Options", "nosniff"},
             {"Cache-Control", "no-store"}}};
}

}
