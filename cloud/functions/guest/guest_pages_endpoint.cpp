/*
 * Answers guests' requests for a restaurant's menu, orders, order tracking, feedback and
 * reservations, mostly as HTML built from string templates, with two JSON replies and the script
 * beside them. handle() turns away credentials, then matches the path and passes a checked store
 * id on to a page builder or a submit method. The submit methods share one path: limit the body
 * size, parse the form, apply the domain rules, confirm the store exists, take a slot from the
 * per-store write limit, and commit a new document. The demo menu runs through the same parsing
 * and rules but reads seeded products and writes nothing. Text from outside goes through
 * GuestPageHtml::text before it enters markup.
 */
#include "functions/guest/guest_pages_endpoint.h"
#include "functions/guest/guest_page_html.h"
#include "functions/guest/guest_page_script.h"
#include "store/remote_store.h"

#include "core/data/db/field_transform.h"
#include "core/data/demo/seed/demo_menu.h"
#include "core/utils/clock.h"
#include "core/utils/identifiers.h"
#include "domain/guest/guest_feedback.h"
#include "domain/guest/guest_menu.h"
#include "domain/guest/guest_order.h"
#include "domain/guest/guest_paths.h"
#include "domain/guest/guest_reservation.h"
#include "domain/records/enum_traits.h"
#include "domain/rules/rule_refusal.h"

#include <QJsonArray>
#include <algorithm>
#include <tuple>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

// The rate, reserve and lookup prefixes are matched with startsWith and cut off by their length,
// so the rest of the path is the store id. feedbackPath is compared whole, and its store id comes
// from the query. menuPrefix is cut off last, from whatever no earlier branch of handle() took.
const QString& menuPrefix = GuestPaths::menu;
const QString& ratePrefix = GuestPaths::rate;
const QString& feedbackPath = GuestPaths::feedback;
const QString& reservePrefix = GuestPaths::reserve;
const QString& orderPrefix = GuestPaths::lookup;
// The most orders one phone lookup lists.
constexpr int lookupCount = 10;
// Used twice in lookup(): as the input's maxlength and again on the server, since a browser's
// limit binds only that browser.
constexpr qsizetype maxPhoneLength = 20;
// 65,536 bytes. The checks use "greater than", so a body of exactly this size is still parsed.
constexpr qsizetype maxFormBytes = 64 * 1024;

// A store or order id as one path segment of the store; anything else names nothing.
bool isId(const QString& id)
{
    // Neither a slash nor a dot can match, so an id cannot add a segment to a store path such as
    // "users/<id>/orders". The same check lets the page builders put an id into an href or action
    // without escaping it. An empty id fails, which is how a missing query parameter is caught.
    // The expression is static so that it is compiled once.
    static const QRegularExpression shape(QStringLiteral("^[A-Za-z0-9_-]{1,128}$"));
    return shape.match(id).hasMatch();
}

QString storePath(const QString& storeId)
{
    // Callers check the id with isId first; this only joins the parts.
    return QStringLiteral("users/") + storeId;
}

// A form post, "+" standing for a space as browsers send it.
QUrlQuery formBody(const QByteArray& body)
{
    // The plus signs are replaced before the query is split and decoded, because a plus the guest
    // typed arrives as %2B and becomes "+" only on FullyDecoded reading. Replacing after decoding
    // would turn both into spaces. The extra QByteArray is there because replace() changes its
    // object and `body` is const.
    return QUrlQuery(QString::fromUtf8(QByteArray(body).replace('+', ' ')));
}

// The order form's fields: "q.<product id>" quantities (those left at 0 are not ordered),
// "table" and "notes"; anything else, a price among it, is ignored.
GuestOrderInput orderInput(const QByteArray& body, QString* refusal)
{
    // Both results matter: `refusal` is written only when a quantity cannot be read, so callers
    // pass in an empty string and test it before using the returned input.
    GuestOrderInput input;
    // Fields are taken in the order sent. A repeated table or notes field overwrites the earlier
    // one, while a repeated quantity field adds a second line for the same product.
    for (const auto& [key, value] : formBody(body).queryItems(QUrl::FullyDecoded)) {
        if (key == GuestOrder::tableField) {
            input.table = value;
        } else if (key == GuestOrder::notesField) {
            input.notes = value;
        } else if (key.startsWith(GuestOrder::quantityPrefix)) {
            bool number = false;
            // "" and "  " count as 0, and " 2 " as 2. "two", "1.5" or a number too large for 64
            // bits leaves `number` false and sets the refusal.
            const qint64 quantity = value.trimmed().isEmpty() ? 0 : value.trimmed().toLongLong(&number);
            if (!value.trimmed().isEmpty() && !number)
                *refusal = QStringLiteral("Quantities are whole numbers.");
            // Negative numbers are kept, not dropped like 0, so that they reach
            // GuestOrder::refusal with the rest of the order.
            if (quantity != 0)
                input.lines.append({key.mid(GuestOrder::quantityPrefix.size()), quantity});
        }
    }
    return input;
}

// A new document that no write may replace.
CommitRequest creation(const QString& path, const QVariantMap& data)
{
    CommitRequest request;
    // The data and the precondition name the same path and go in one request, so the check and the
    // write are decided together, with no gap in which another request could create the document.
    request.writes = {WriteOperation::set(path, data, {})};
    request.preconditions = {CommitPrecondition{path, 0}};
    return request;
}

// The reply for an unknown store as well as for a path or method that handle() does not take. It
// uses the default template, as no store's choice is known at that point.
CloudReply notFound()
{
    return GuestPageHtml::page(404, QStringLiteral("Menu"), QStringLiteral("<p>Restaurant not found</p>"));
}

// The functions' answer for a store id that names no store: nothing else about it.
CloudReply unknownStore()
{
    return CloudReply::json(404, QJsonObject{{QStringLiteral("error"), QStringLiteral("Restaurant not found")}});
}

// The message is escaped here, so callers pass plain text. The template is a parameter so that a
// refusal looks like the menu the guest came from, once that is known.
CloudReply refused(int status, const QString& message, MenuTemplate menuTemplate)
{
    return GuestPageHtml::page(status, QStringLiteral("Menu"),
                               QStringLiteral("<p class=\"card\">Could not place the order. %1</p>")
                                   .arg(GuestPageHtml::text(message)),
                               menuTemplate);
}

// An image address the page's policy lets a phone load; anything else shows the placeholder.
bool loadableImage(const QString& address)
{
    // The test is case-sensitive and on the raw start of the text, so an empty address or one with
    // a leading space fails. menu() trims its addresses for this reason.
    return address.startsWith(QLatin1String("https://"));
}

// The card's markers, from the one diet rule: the dietary chips show the cards whose marker
// they name.
QString itemCard(const GuestProduct& product)
{
    // The mark is "veg", another non-empty value, or empty. It lands in data-diet, which the
    // script compares with the chip's own value, so a product with an empty mark carries no badge
    // and shows only while the "All" chip is selected.
    const QString diet = GuestMenu::dietMark(product);
    QString card = QStringLiteral("<div class=\"card item\" data-diet=\"%1\">").arg(diet);
    // The placeholder has the same class as a real photo, so both kinds of card take the same
    // styling.
    card += loadableImage(product.imageUrl)
                ? QStringLiteral("<img class=\"photo\" alt=\"\" src=\"%1\">").arg(GuestPageHtml::text(product.imageUrl))
                : QStringLiteral("<span class=\"photo\">🍽</span>");
    card += QStringLiteral("<div class=\"details\"><div class=\"name\">");
    if (!diet.isEmpty())
        card += diet == QLatin1String("veg") ? QStringLiteral("<span class=\"diet veg\" title=\"Veg\">🌿</span>")
                                             : QStringLiteral("<span class=\"diet nonVeg\" title=\"Non-Veg\">🍜</span>");
    card += QStringLiteral("<h3>%1</h3></div>").arg(GuestPageHtml::text(product.name));
    if (!product.description.isEmpty())
        card += QStringLiteral("<p class=\"muted description\">%1</p>").arg(GuestPageHtml::text(product.description));
    // Lines for spice, allergens and the description are left out altogether when there is nothing
    // to say, so no empty paragraph takes up space in the card.
    if (product.spiceLevel != SpiceLevel::na)
        card += QStringLiteral("<p class=\"spice\">%1</p>").arg(enumEmoji(product.spiceLevel));
    if (!product.allergens.isEmpty())
        card += QStringLiteral("<p class=\"allergens\">%1</p>").arg(GuestPageHtml::text(GuestMenu::allergensText(product)));
    card += QStringLiteral("</div><div class=\"order\"><p class=\"price\">%1</p>")
                .arg(GuestPageHtml::text(GuestMenu::priceText(product.price)));
    if (product.isSpecial)
        card += QStringLiteral("<p class=\"special\">⭐ Special</p>");
    // The input's name must keep the form orderInput() expects, the quantity prefix followed by
    // the product id. data-price only feeds the running total in the browser: being an attribute,
    // not a field, it is not posted. The script reads `max` as the upper end of its steppers, and
    // places its buttons inside the label, next to the input.
    card += QStringLiteral("<label><span class=\"quiet\">Quantity</span> <input class=\"qty\" type=\"number\" name=\"q.%1\" min=\"0\" max=\"%2\" "
                           "value=\"0\" data-price=\"%3\"></label></div></div>")
                .arg(GuestPageHtml::text(product.id))
                .arg(GuestOrder::maxQuantity)
                .arg(product.price);
    return card;
}

// A menu icon as a phone's browser draws it.
QString iconGlyph(const QString& icon)
{
    // Built on first use and kept, since every tab and heading asks for a glyph. An icon name not
    // listed here gets the pot of food, so a new category icon still shows something.
    static const QHash<QString, QString> glyphs{{QStringLiteral("restaurant"), QStringLiteral("🍽")},
                                                {QStringLiteral("local_cafe"), QStringLiteral("☕")},
                                                {QStringLiteral("cake"), QStringLiteral("🍰")},
                                                {QStringLiteral("ramen_dining"), QStringLiteral("🍜")}};
    return glyphs.value(icon, QStringLiteral("🍲"));
}

// The store's face on its menu: the shown name and, when the page may load them, its logo and
// hero photo.
struct MenuFace
{
    // Plain text, escaped only when menuPage() writes it into the heading.
    QString name;
    // May be empty or not loadable; menuPage() then writes no image element. demoMenu() leaves
    // both addresses empty.
    QString logoUrl;
    // Follows the same rule as the logo, and is placed above it on the page.
    QString heroUrl;
};

// A demo page's query rides on its form; an empty one is a store's own page. The category tabs
// and dietary chips are buttons the page's script works; without it every group shows.
CloudReply menuPage(const QString& storeId, const MenuFace& face, const QList<GuestProduct>& shown,
                    MenuTemplate menuTemplate, const QString& demoQuery)
{
    // With nothing to order, the page has no form, tabs or demo strip. The status stays 200
    // because the restaurant itself exists.
    if (shown.isEmpty())
        return GuestPageHtml::page(200, QStringLiteral("Menu"), QStringLiteral("<p>No items available</p>"), menuTemplate);
    QString content;
    if (!demoQuery.isEmpty())
        content += QStringLiteral("<p class=\"card\" id=\"demoStrip\">%1</p>")
                       .arg(GuestPageHtml::text(GuestMenu::demoStripText));
    if (loadableImage(face.heroUrl))
        content += QStringLiteral("<img class=\"hero\" alt=\"\" src=\"%1\">").arg(GuestPageHtml::text(face.heroUrl));
    if (loadableImage(face.logoUrl))
        content += QStringLiteral("<img class=\"logo\" alt=\"\" src=\"%1\">").arg(GuestPageHtml::text(face.logoUrl));
    // Tabs and sections are both built from this one list, so they have the same names in the same
    // order.
    const QList<GuestMenuGroup> groups = GuestMenu::groups(shown);
    // The empty data-category is the script's value for "no category chosen", and the "selected"
    // class matches the state the script starts in.
    QString tabs = QStringLiteral("<nav class=\"chips\" id=\"categoryTabs\"><button type=\"button\" class=\"chip selected\" "
                                  "data-category=\"\">✓ <b>All</b></button>");
    // The multi-argument arg() fills all places in one pass, so a category called "50%1" is not
    // scanned again for place markers. Chained calls would do that.
    for (const GuestMenuGroup& group : groups)
        tabs += QStringLiteral("<button type=\"button\" class=\"chip\" data-category=\"%1\">%2 %1</button>")
                    .arg(GuestPageHtml::text(group.name), iconGlyph(GuestMenu::tabIcon(group.name)));
    tabs += QStringLiteral("</nav>");
    // The storeId goes in as it is because it has passed isId or is the demo's own id. One form
    // spans all the sections and the checkout card below, so a single submit sends every quantity,
    // whichever tab is open. An empty demoQuery leaves the action as plain "/menu/<id>/order".
    content += QStringLiteral("<h1>%1</h1><p class=\"muted\">Freshly prepared for you.</p>%4"
                              "<nav class=\"chips\" id=\"dietChips\"><button type=\"button\" class=\"chip selected\" "
                              "data-diet=\"\">✓ <b>All</b></button><button type=\"button\" class=\"chip\" data-diet=\"veg\">"
                              "🌿 Veg</button><button type=\"button\" class=\"chip\" data-diet=\"nonVeg\">🍜 Non-Veg</button></nav>"
                              "<form method=\"post\" action=\"/menu/%2/order%3\">")
                   .arg(GuestPageHtml::text(face.name), storeId, GuestPageHtml::text(demoQuery), tabs);
    for (const GuestMenuGroup& group : groups) {
        // data-category must hold the same text as the tab's button, since the script finds a
        // tab's section by comparing the two for equality.
        content += QStringLiteral("<section data-category=\"%1\"><span class=\"headingIcon\">%3</span><h2>%1</h2>"
                                  "<p class=\"subtitle\">%2</p>")
                       .arg(GuestPageHtml::text(group.name), GuestPageHtml::text(GuestMenu::headingSubtitle(group.name)),
                            iconGlyph(GuestMenu::headingIcon(group.name)));
        for (const GuestProduct& product : group.products)
            content += itemCard(product);
        content += QStringLiteral("</section>");
    }
    // The limits and `required` here only guide the guest in the browser; orderInput() and the
    // GuestOrder rules go by what is actually posted. The checkoutLine paragraph starts empty and
    // is filled by the script, as is the summary button that scrolls to this card.
    content += QStringLiteral("<div class=\"card\" id=\"checkout\"><h2>Place Your Order</h2>"
                              "<label>Table Number <input name=\"table\" maxlength=\"%1\" required "
                              "placeholder=\"Enter your table number\" autocapitalize=\"characters\"></label>"
                              "<label>Special instructions (optional) <textarea name=\"notes\" rows=\"2\" "
                              "maxlength=\"%2\"></textarea></label>"
                              "<p id=\"checkoutLine\"></p><button type=\"submit\">Place Order</button></div></form>")
                   .arg(GuestOrder::maxTableLength)
                   .arg(GuestOrder::maxNotesLength);
    return GuestPageHtml::page(200, QStringLiteral("Menu"), content, menuTemplate);
}

// The demo seed's shown products, read once.
const QList<GuestProduct>& demoProducts()
{
    // A function-local static is initialised once, even when several threads arrive together, and
    // the returned reference stays valid for the rest of the program.
    static const QList<GuestProduct> shown = [] {
        QList<GuestProduct> products;
        for (const ProductModel& product : DemoSeed::menuProducts(0)) {
            // Seed products are turned into their stored form and read back with the reader that
            // storeProducts() uses, so demo and real products meet the same conditions. One that
            // the reader rejects is left out.
            if (std::optional<GuestProduct> guest = GuestProduct::read(product.id, product.toFirestore()))
                products.append(*guest);
        }
        return GuestMenu::shownProducts(products);
    }();
    return shown;
}

// Menu and order both ask here, so the reply to a demo order keeps the look of the demo menu. A
// link with no template passes an empty string to fromKey.
MenuTemplate demoTemplate(const QUrlQuery& query)
{
    return MenuPalettes::fromKey(query.queryItemValue(QStringLiteral("template"), QUrl::FullyDecoded));
}

// The demo link's menu and order: the demo seed's products as the demo restaurant, the template
// from the link, orders checked as any other and never stored.
CloudReply demoMenu(const QUrlQuery& query)
{
    // The whole query goes back onto the form's action, for example "?demo=true&template=…".
    // Without it the order post would lack demo=true, and handle() would pass it to placeOrder()
    // as an order for a stored restaurant.
    return menuPage(GuestMenu::demoStoreId, {GuestMenu::demoStoreName, {}, {}}, demoProducts(), demoTemplate(query),
                    QStringLiteral("?") + query.toString(QUrl::FullyEncoded));
}

CloudReply demoOrder(const QUrlQuery& query, const QByteArray& body)
{
    // Read before the size check so that every refusal below can use it. Unlike placeOrder(), this
    // needs no store lookup.
    const MenuTemplate menuTemplate = demoTemplate(query);
    if (body.size() > maxFormBytes)
        return refused(413, QStringLiteral("The order is too large."), menuTemplate);
    QString refusal;
    const GuestOrderInput input = orderInput(body, &refusal);
    // The first problem found is the one reported: a quantity that could not be read keeps its
    // message, and the later checks are skipped.
    if (refusal.isEmpty())
        refusal = GuestOrder::refusal(input);
    if (refusal.isEmpty()) {
        try {
            // Called only for the rules it applies against the product list; the document it
            // builds is dropped. The zero time and the empty value fill the places where
            // placeOrder() passes the clock's time and the server timestamp.
            GuestOrder::document(input, demoProducts(), 0, {});
        } catch (const RuleRefusal& thrown) {
            refusal = thrown.message();
        }
    }
    if (!refusal.isEmpty())
        return refused(400, refusal, menuTemplate);
    // Nothing is written: the demo restaurant receives no orders.
    const QString placed = QStringLiteral("<p class=\"card\">%1</p>").arg(GuestPageHtml::text(GuestMenu::demoPlacedText));
    return GuestPageHtml::page(200, QStringLiteral("Menu"), placed, menuTemplate);
}

}

// Both function paths are put together once here, because serves() and handle() compare them with
// each request. For a region "r" they read "/functions/r/" followed by the function's name.
GuestPagesEndpoint::GuestPagesEndpoint(RemoteStore& store, const Clock& clock, QString functionsRegion)
    : m_store(store), m_clock(clock),
      m_detailsPath(QStringLiteral("/functions/%1/%2").arg(functionsRegion, GuestMenu::publicDetailsFunction)),
      m_menuPath(QStringLiteral("/functions/%1/%2").arg(functionsRegion, GuestMenu::publicMenuFunction))
{
}

bool GuestPagesEndpoint::serves(const CloudRequest& request) const
{
    // These paths are matched whole and for GET only. Guest page paths pass with any method, and
    // handle() then sorts out which methods it takes.
    if (request.method == "GET"
        && (request.path == m_detailsPath || request.path == m_menuPath || request.path == GuestPaths::script
            || request.path == GuestPaths::app))
        return true;
    return GuestPaths::isGuestPage(request.path);
}

bool GuestPagesEndpoint::takesPageBodies(const CloudRequest& request) const
{
    // Judged by the path alone, so a GET on one of these paths gives true as well. The "/order"
    // ending covers menu orders, the three prefixes the feedback, reservation and lookup forms. A
    // new form that posts elsewhere has to be added here.
    return request.path.endsWith(QLatin1String("/order")) || request.path.startsWith(ratePrefix)
           || request.path.startsWith(reservePrefix) || request.path.startsWith(orderPrefix);
}

// The request is taken by value so that the coroutine's frame owns it: the branches go on reading
// its path, query and body after a suspension, when a caller's object might be gone. The order of
// the branches matters, as the menu branch at the end assumes that the others have already had
// their turn.
QCoro::Task<CloudReply> GuestPagesEndpoint::handle(CloudRequest request)
{
    // Guests carry nothing: a request with a token or a password is not a guest's.
    if (request.carriesCredentials())
        co_return GuestPageHtml::page(400, QStringLiteral("Menu"), QStringLiteral("<p>Guest pages take no credentials</p>"));
    // A missing storeId parameter reads as an empty string, which publicDetails() and publicMenu()
    // answer like an unknown store.
    if (request.path == m_detailsPath)
        co_return co_await publicDetails(request.query.queryItemValue(QStringLiteral("storeId"), QUrl::FullyDecoded));
    if (request.path == m_menuPath)
        co_return co_await publicMenu(request.query.queryItemValue(QStringLiteral("storeId"), QUrl::FullyDecoded));
    // With nosniff a browser runs the file only under a JavaScript type, so the content type must
    // stay as it is. no-cache lets a browser keep a copy but makes it ask again before using it,
    // so pages do not run with an old script.
    if (request.path == GuestPaths::script)
        co_return CloudReply{200, QByteArrayLiteral("text/javascript; charset=utf-8"), GuestPageScript::source(),
                             {{"X-Content-Type-Options", "nosniff"}, {"Cache-Control", "no-cache"}}};
    // The part of the address after "#" is not sent to the server, so this reply cannot tell which
    // page is wanted. It shows a line of text while the script's forward() reads the fragment and
    // moves on.
    if (request.path == GuestPaths::app)
        co_return GuestPageHtml::page(200, QStringLiteral("Menu"), QStringLiteral("<p class=\"muted\">Opening the page…</p>"));
    // The name carried by the link. It is empty when absent, and only the menu and feedback pages
    // use it.
    const QString restaurant = request.query.queryItemValue(QStringLiteral("restaurant"), QUrl::FullyDecoded);
    if (request.path == feedbackPath && request.method == "GET")
        co_return feedbackForm(200, request.query.queryItemValue(QStringLiteral("id"), QUrl::FullyDecoded), restaurant, {},
                               {});
    // GET leaves the id check to feedbackForm(), which answers 404 itself. POST must check here,
    // because submitFeedback() builds store paths from the id straight away.
    if (request.path.startsWith(ratePrefix)) {
        const QString storeId = request.path.mid(ratePrefix.size());
        if (request.method == "GET")
            co_return feedbackForm(200, storeId, restaurant, {}, {});
        if (request.method == "POST" && isId(storeId))
            co_return co_await submitFeedback(storeId, restaurant, request.body);
        co_return notFound();
    }
    if (request.path.startsWith(reservePrefix)) {
        const QString storeId = request.path.mid(reservePrefix.size());
        if (request.method == "GET" && isId(storeId)) {
            // The empty form proposes tomorrow at 19:00 for two, with name, phone and notes blank.
            // The values go through the same structure as a refused form, so one builder draws
            // both.
            const QDateTime tomorrow = m_clock.now().toDateTime().addDays(1);
            co_return reservationForm(200, storeId,
                                      {{}, {}, tomorrow.date().toString(Qt::ISODate), QStringLiteral("19:00"), 2, {}}, {});
        }
        if (request.method == "POST" && isId(storeId))
            co_return co_await submitReservation(storeId, request.body);
        co_return notFound();
    }
    if (request.path.startsWith(orderPrefix)) {
        const QString storeId = request.path.mid(orderPrefix.size());
        // Anything but GET and POST is answered as not found. The method is then passed on as a
        // flag, so lookup() can tell a first visit from a search.
        if (!isId(storeId) || (request.method != "GET" && request.method != "POST"))
            co_return notFound();
        co_return co_await lookup(storeId, request.body, request.method == "POST");
    }
    // After the prefix, "s1" gives one part, "s1/order" two and "s1/order/o1/status" four. An
    // empty rest gives a single empty part, which isId rejects, and "s1/" gives two parts that
    // match no branch below.
    const QStringList parts = request.path.mid(menuPrefix.size()).split(QLatin1Char('/'));
    if (parts.isEmpty() || !isId(parts.first()))
        co_return notFound();
    // Copied out of `parts`, already checked by isId, and passed by value to the coroutines below.
    const QString storeId = parts.first();
    // The demo menu link's restaurant is the demo seed's, whatever the store holds.
    const bool demo = storeId == GuestMenu::demoStoreId
                      && request.query.queryItemValue(QStringLiteral("demo"), QUrl::FullyDecoded) == QLatin1String("true");
    // (No co_await inside a conditional expression: GCC 12 mishandles its temporaries.)
    if (parts.size() == 1 && request.method == "GET") {
        // The demo branch comes first so that no store lookup happens for it; the demo menu is
        // shown even if no such store document exists.
        if (demo)
            co_return demoMenu(request.query);
        co_return co_await menu(storeId, restaurant);
    }
    if (parts.size() == 2 && parts[1] == QLatin1String("order") && request.method == "POST") {
        if (demo)
            co_return demoOrder(request.query, request.body);
        co_return co_await placeOrder(storeId, request.body);
    }
    // Only the shape of the path is checked here. The order id in the third part is still raw
    // text, and status() checks it.
    if (parts.size() == 4 && parts[1] == QLatin1String("order") && parts[3] == QLatin1String("status")
        && request.method == "GET")
        co_return co_await status(storeId, parts[2]);
    co_return notFound();
}

QCoro::Task<CloudReply> GuestPagesEndpoint::menu(QString storeId, QString linkName)
{
    // The store document is read first, since its absence ends the request before any product is
    // queried.
    const std::optional<StoredDocument> store = co_await m_store.getDocument(storePath(storeId));
    if (!store)
        co_return notFound();
    const MenuTemplate menuTemplate = MenuPalettes::fromKey(store->data.value(QStringLiteral("qrMenuTemplate")));
    const QList<GuestProduct> shown = GuestMenu::shownProducts(co_await storeProducts(storeId));
    // The name is settled from the link's name and the stored shop name together. The addresses
    // are trimmed because loadableImage() looks at the very first characters.
    const MenuFace face{GuestMenu::displayedName(linkName, store->data.value(QStringLiteral("shopName")).toString()),
                        store->data.value(QStringLiteral("shopLogoPath")).toString().trimmed(),
                        store->data.value(QStringLiteral("menuHeroImagePath")).toString().trimmed()};
    // The empty query marks this as a store's own page: no demo strip, and a form that posts to
    // the plain order path.
    co_return menuPage(storeId, face, shown, menuTemplate, {});
}

// Replies in JSON, including its 404s, since the caller is code and not a browser page. A
// malformed id and an id without a document get the same answer.
QCoro::Task<CloudReply> GuestPagesEndpoint::publicDetails(QString storeId)
{
    if (!isId(storeId))
        co_return unknownStore();
    const std::optional<StoredDocument> store = co_await m_store.getDocument(storePath(storeId));
    if (!store)
        co_return unknownStore();
    QJsonObject details;
    // Copies by name and only when the stored value is a string. A field that is missing or of
    // another type is left out of the reply, not sent as empty or null, so a reader has to allow
    // for its absence.
    const auto copy = [&store, &details](const QString& from, const QString& to) {
        const QVariant value = store->data.value(from);
        if (value.typeId() == QMetaType::QString)
            details.insert(to, value.toString());
    };
    // Only fields named here leave the store document; adding a line makes another one public.
    copy(QStringLiteral("shopName"), QStringLiteral("restaurantName"));
    copy(QStringLiteral("shopLogoPath"), QStringLiteral("logoUrl"));
    copy(QStringLiteral("menuHeroImagePath"), QStringLiteral("heroImageUrl"));
    copy(QStringLiteral("qrMenuTemplate"), QStringLiteral("qrMenuTemplate"));
    co_return CloudReply::json(200, details);
}

QCoro::Task<CloudReply> GuestPagesEndpoint::publicMenu(QString storeId)
{
    if (!isId(storeId))
        co_return unknownStore();
    const std::optional<StoredDocument> store = co_await m_store.getDocument(storePath(storeId));
    if (!store)
        co_return unknownStore();
    const QList<GuestProduct> stored = co_await storeProducts(storeId);
    QJsonArray products;
    // Uses the same selection as the HTML menu, so both list the same products for the same data.
    for (const GuestProduct& product : GuestMenu::shownProducts(stored)) {
        QJsonObject entry = QJsonObject::fromVariantMap(product.displayedFields());
        // Inserted after the displayed fields, so the document's own id wins if those ever contain
        // an "id" entry.
        entry.insert(QStringLiteral("id"), product.id);
        products.append(entry);
    }
    co_return CloudReply::json(200, QJsonObject{{QStringLiteral("products"), products}});
}

// Returns every product that can be read, whether or not it should be shown; callers put the
// result through GuestMenu::shownProducts before using it. The query sets no filter, ordering or
// limit.
QCoro::Task<QList<GuestProduct>> GuestPagesEndpoint::storeProducts(QString storeId)
{
    QuerySpec query;
    query.path = storePath(storeId) + QStringLiteral("/products");
    QList<GuestProduct> products;
    const QList<StoredDocument> documents = co_await m_store.runQuery(query);
    for (const StoredDocument& document : documents) {
        // The id is the last segment of the path: "users/s1/products/p1" gives "p1". A document
        // that GuestProduct::read rejects is skipped, so one bad product does not cost the guest
        // the whole menu.
        if (std::optional<GuestProduct> product = GuestProduct::read(document.path.section(QLatin1Char('/'), -1), document.data))
            products.append(*product);
    }
    co_return products;
}

// A sliding window of one minute per store, shared by orders, feedback and reservations. Callers
// confirm that the store exists first, because looking up m_writes creates an entry for an id not
// yet in it.
bool GuestPagesEndpoint::takeWrite(const QString& storeId)
{
    const qint64 now = m_clock.now().millisecondsSinceEpoch();
    QList<qint64>& recent = m_writes[storeId];
    // Old entries are dropped before counting. A write taken at 0 ms still counts at 59,999 ms and
    // is gone at 60,000 ms.
    recent.removeIf([now](qint64 at) { return now - at >= 60'000; });
    // A refused attempt is not recorded, so repeated tries do not lengthen the wait.
    if (recent.size() >= writesPerMinute)
        return false;
    // The slot is taken before the caller commits and is not given back if the commit fails. No
    // suspension happens while `recent` refers into the table.
    recent.append(now);
    return true;
}

QCoro::Task<CloudReply> GuestPagesEndpoint::placeOrder(QString storeId, QByteArray body)
{
    // Checked before any store access, so an oversized body costs no read. The store's template is
    // not known yet, hence the default one.
    if (body.size() > maxFormBytes)
        co_return refused(413, QStringLiteral("The order is too large."), MenuTemplate::organic);
    // Read ahead of the form checks because the refusals below are drawn in the store's template.
    const std::optional<StoredDocument> store = co_await m_store.getDocument(storePath(storeId));
    if (!store)
        co_return notFound();
    const MenuTemplate menuTemplate = MenuPalettes::fromKey(store->data.value(QStringLiteral("qrMenuTemplate")));
    QString refusal;
    const GuestOrderInput input = orderInput(body, &refusal);
    if (refusal.isEmpty())
        refusal = GuestOrder::refusal(input);
    if (!refusal.isEmpty())
        co_return refused(400, refusal, menuTemplate);
    // Taken after the form's own checks, so a mistyped quantity uses no slot, but before the
    // product query, so the limit also holds back those reads. An order refused further down for
    // its products has used its slot.
    if (!takeWrite(storeId))
        co_return refused(429, QStringLiteral("Too many orders just now, please try again in a minute."), menuTemplate);
    const QList<GuestProduct> products = co_await storeProducts(storeId);
    QVariantMap order;
    try {
        // Names and prices have to come from the stored products passed in here, as the input
        // holds only ids and quantities. The list is cut to the shown products first, the same set
        // the menu offered. The transform asks the store to fill in its own time at commit.
        order = GuestOrder::document(input, GuestMenu::shownProducts(products), m_clock.now().millisecondsSinceEpoch(),
                                     QVariant::fromValue(FieldTransform{FieldTransform::Kind::ServerTimestamp, {}}));
    } catch (const RuleRefusal& refusal) {
        co_return refused(400, refusal.message(), menuTemplate);
    }
    // The id goes into the status link, so it has to match isId or status() would answer 404 for
    // an order just placed.
    const QString orderId = randomDocumentId();
    const QString orderPath = storePath(storeId) + QStringLiteral("/orders/") + orderId;
    // Awaited before the reply is built, so the guest reads "Order placed" only once the commit
    // has returned.
    co_await m_store.commit(creation(orderPath, order));
    co_return GuestPageHtml::page(
        201, QStringLiteral("Menu"),
        QStringLiteral("<p class=\"card\">Order placed. The restaurant will prepare it shortly.</p>"
                       "<p><a href=\"/menu/%1/order/%2/status\">Order Status</a></p>")
            .arg(storeId, orderId),
        menuTemplate);
}

QCoro::Task<CloudReply> GuestPagesEndpoint::lookup(QString storeId, QByteArray body, bool posted)
{
    const std::optional<StoredDocument> store = co_await m_store.getDocument(storePath(storeId));
    if (!store)
        co_return notFound();
    // A GET has no phone field in its body, so this is empty then and the form appears blank.
    const QString phone = formBody(body).queryItemValue(QStringLiteral("phone"), QUrl::FullyDecoded).trimmed();
    const QString title = QStringLiteral("Track Your Order");
    // The phone is filled in last because each chained arg() scans the result of the one before: a
    // phone containing "%2" would otherwise be taken for a place marker. The other two values
    // contain no percent sign.
    QString content = QStringLiteral("<form class=\"card\" method=\"post\" action=\"/order/%1\">"
                                     "<h2>Enter your phone number to track orders</h2>"
                                     "<label>Phone Number <input name=\"phone\" type=\"tel\" maxlength=\"%2\" "
                                     "value=\"%3\"></label><button type=\"submit\">Track Orders</button></form>")
                          .arg(storeId)
                          .arg(maxPhoneLength)
                          .arg(GuestPageHtml::text(phone));
    // An empty search is treated like a first visit and shows the form without a message.
    if (!posted || phone.isEmpty())
        co_return GuestPageHtml::page(200, title, content);
    // Checked before the query, and the form stays on the page with what was typed so that it can
    // be corrected.
    if (phone.size() > maxPhoneLength)
        co_return GuestPageHtml::page(400, title, content + QStringLiteral("<p>Enter a phone number of at most %1 characters</p>").arg(maxPhoneLength));
    QuerySpec query;
    query.path = storePath(storeId) + QStringLiteral("/orders");
    // The match is exact on the stored text apart from the outer spaces trimmed above: "98 76"
    // does not find an order stored with "9876".
    query.filters = {FieldFilter{FieldPath(QStringLiteral("customerPhone")), FilterOperator::IsEqualTo, phone}};
    query.orderings = {FieldOrdering{FieldPath(QStringLiteral("createdAt")), true}};
    query.limit = lookupCount;
    const QList<StoredDocument> orders = co_await m_store.runQuery(query);
    if (orders.isEmpty())
        co_return GuestPageHtml::page(200, title, content + QStringLiteral("<p>No orders found for this phone number</p>"));
    // Counts the cards to give a number to orders that lack one: the third card without an
    // orderNumber is headed "Order #3". It is a place in this list and not a stored number.
    int position = 0;
    for (const StoredDocument& order : orders) {
        ++position;
        const QVariant number = order.data.value(QStringLiteral("orderNumber"));
        const QString status = order.data.value(QStringLiteral("status")).toString();
        // The colour class is chosen from the raw status, while the chip shows it in capitals, or
        // "UNKNOWN" when it is empty.
        content += QStringLiteral("<div class=\"card order\"><span class=\"chip %1\">%2</span><h3>Order #%3</h3>"
                                  "<p class=\"muted\">%4 items</p></div>")
                       .arg(GuestOrder::lookupColour(status),
                            GuestPageHtml::text((status.isEmpty() ? QStringLiteral("unknown") : status).toUpper()),
                            GuestPageHtml::text(number.isValid() && !number.isNull() ? number.toString() : QString::number(position)))
                       .arg(order.data.value(QStringLiteral("items")).toList().size());
    }
    co_return GuestPageHtml::page(200, title, content);
}

QCoro::Task<CloudReply> GuestPagesEndpoint::status(QString storeId, QString orderId)
{
    // One reply for a malformed id and for an order that does not exist, so the page does not tell
    // the two apart.
    const auto missing = [] {
        return GuestPageHtml::page(404, QStringLiteral("Order Status"), QStringLiteral("<p>Order not found</p>"));
    };
    if (!isId(orderId))
        co_return missing();
    // The path includes the store id, so an order opens only under the store it was placed with.
    // The store document itself is not read here.
    const std::optional<StoredDocument> order =
        co_await m_store.getDocument(storePath(storeId) + QStringLiteral("/orders/") + orderId);
    if (!order)
        co_return missing();
    // A reference into `order`, which lives in the coroutine's frame until the reply is built.
    const QVariantMap& data = order->data;
    QString content = QStringLiteral("<h1>Order #%1</h1>")
                          .arg(GuestPageHtml::text(data.value(QStringLiteral("orderNumber")).toString()));
    const QString table = data.value(QStringLiteral("tableName")).toString();
    if (!table.isEmpty())
        content += QStringLiteral("<p class=\"centred\">Table: %1</p>").arg(GuestPageHtml::text(table));
    // The script fetches this same page every 5 s and looks for `ol.steps li`, so the list's
    // element and class names are shared with it. An order is expected to give the same number of
    // steps each time.
    content += QStringLiteral("<ol class=\"steps\">");
    // A step that is both completed and active gets the class "step done active" and a tick after
    // its label; one that is neither gets plain "step". The spaces belong to the inserted words,
    // so no stray ones remain.
    for (const GuestOrder::StatusStep& step : GuestOrder::statusSteps(data.value(QStringLiteral("status")).toString()))
        content += QStringLiteral("<li class=\"step%1%2\">%3%4</li>")
                       .arg(step.completed ? QStringLiteral(" done") : QString(),
                            step.active ? QStringLiteral(" active") : QString(), step.label,
                            step.completed ? QStringLiteral(" ✓") : QString());
    content += QStringLiteral("</ol><div class=\"card\"><h2>Items</h2>");
    const QVariantList items = data.value(QStringLiteral("items")).toList();
    for (const QVariant& item : items) {
        const QVariantMap line = item.toMap();
        // A missing or non-numeric price or quantity reads as 0, so such a line shows an amount of
        // zero and does not stop the page. A price of 150 and a quantity of 2 give 300.
        const double amount = line.value(QStringLiteral("price")).toDouble() * line.value(QStringLiteral("quantity")).toDouble();
        content += QStringLiteral("<p class=\"line\"><span>%1 x %2</span> <span class=\"price\">%3</span></p>")
                       .arg(GuestPageHtml::text(line.value(QStringLiteral("quantity")).toString()),
                            GuestPageHtml::text(line.value(QStringLiteral("name")).toString()),
                            GuestMenu::priceText(amount));
    }
    // The total is worked out from the same list of items as the lines above, not read from a
    // field of the order.
    content += QStringLiteral("<p class=\"line total\"><b>Total <span class=\"price\">%1</span></b></p></div>")
                   .arg(GuestMenu::priceText(GuestOrder::total(items)));
    co_return GuestPageHtml::page(200, QStringLiteral("Order Status"), content);
}

// Draws both the first, untouched form and one sent back by submitFeedback(), which differ only in
// status, values and message.
CloudReply GuestPagesEndpoint::feedbackForm(int status, const QString& storeId, const QString& restaurant,
                                            const GuestFeedbackInput& values, const QString& message) const
{
    // Both GET routes rely on this check, since they pass the id on as it came.
    if (!isId(storeId))
        return notFound();
    QString rows;
    // The first text of each row is the field name that submitFeedback() reads back, so the two
    // must agree. A value of 4 is written as "4" for the slider and "4.0/5" beside it, the same
    // form the script uses once the slider moves.
    for (const auto& [name, label, value] : {std::tuple{"food", "Food Quality", values.food},
                                             std::tuple{"service", "Service", values.service},
                                             std::tuple{"ambiance", "Ambiance", values.ambiance}})
        rows += QStringLiteral("<label class=\"rating\"><span>%1</span> <input type=\"range\" name=\"%2\" min=\"1\" max=\"5\" "
                               "step=\"0.5\" value=\"%3\"> <b class=\"ratingValue\">%4/5</b></label>")
                    .arg(QLatin1String(label), QLatin1String(name), QString::number(value), QString::number(value, 'f', 1));
    // The name is carried through the post so that a refused form still shows it. Encoding keeps
    // it one parameter: "A & B" becomes "A%20%26%20B", where a bare "&" would end the value early.
    const QString query = restaurant.isEmpty() ? QString()
                                               : QStringLiteral("?restaurant=") + QString::fromUtf8(QUrl::toPercentEncoding(restaurant));
    // All nine places are filled by one arg() call. The encoded query and the guest's own text may
    // contain "%2" or the like, which chained calls would mistake for further place markers.
    const QString content =
        QStringLiteral("<h1>%1</h1><p>Rate your experience</p>%2<form method=\"post\" action=\"/rate/%3%4\">%5"
                       "<label>Your Name <input name=\"name\" maxlength=\"%6\" required value=\"%7\"></label>"
                       "<label>Reason for your rating <textarea name=\"reason\" rows=\"3\" maxlength=\"%8\" "
                       "required>%9</textarea></label><button type=\"submit\">Submit Feedback</button></form>")
            .arg(GuestPageHtml::text(GuestFeedback::restaurantTitle(restaurant)),
                 message.isEmpty() ? QString() : QStringLiteral("<p class=\"card\" id=\"message\">%1</p>").arg(GuestPageHtml::text(message)),
                 storeId, GuestPageHtml::text(query), rows, QString::number(GuestFeedback::maxNameLength),
                 GuestPageHtml::text(values.name), QString::number(GuestFeedback::maxReasonLength),
                 GuestPageHtml::text(values.reason));
    return GuestPageHtml::page(status, QStringLiteral("Share Your Feedback"), content);
}

QCoro::Task<CloudReply> GuestPagesEndpoint::submitFeedback(QString storeId, QString restaurant, QByteArray body)
{
    // Used where the form is not shown again: a body too large to parse and a write over the
    // limit.
    const auto failed = [](int status, const QString& message) {
        return GuestPageHtml::page(status, QStringLiteral("Share Your Feedback"),
                                   QStringLiteral("<p class=\"card\">Failed to submit: %1</p>").arg(GuestPageHtml::text(message)));
    };
    if (body.size() > maxFormBytes)
        co_return failed(413, QStringLiteral("The feedback is too long."));
    const QUrlQuery form = formBody(body);
    const auto field = [&form](const char* name) { return form.queryItemValue(QLatin1String(name), QUrl::FullyDecoded); };
    // A missing or unreadable rating becomes 0.0, which lies below the slider's range of 1 to 5,
    // and is left to GuestFeedback::refusal to judge.
    const auto rating = [&field](const char* name) {
        bool number = false;
        const double value = field(name).toDouble(&number);
        return number ? value : 0.0;
    };
    const GuestFeedbackInput input{field("name"), field("reason"), rating("food"), rating("service"), rating("ambiance")};
    // Refused, the form comes back as it was sent, under the reason.
    if (const QString refusal = GuestFeedback::refusal(input); !refusal.isEmpty()) {
        // Only the copy for the form is changed. The sliders run from 1 to 5, so a rating of 0 is
        // drawn at 1 and one of 7 at 5, while the rules above have judged the values as sent.
        GuestFeedbackInput kept = input;
        for (double* value : {&kept.food, &kept.service, &kept.ambiance})
            *value = std::clamp(*value, 1.0, 5.0);
        // The text about required fields stands on its own; other reasons get the "Failed to
        // submit" lead-in.
        co_return feedbackForm(400, storeId, restaurant, kept,
                               refusal == GuestFeedback::requiredText ? refusal : QStringLiteral("Failed to submit: ") + refusal);
    }
    // Looked up only after the form has passed its checks, as feedback pages do not use the
    // store's template and a refused form then costs no read.
    const std::optional<StoredDocument> store = co_await m_store.getDocument(storePath(storeId));
    if (!store)
        co_return notFound();
    // Draws on the same allowance as orders and reservations, so a busy minute for one of them can
    // hold back the others.
    if (!takeWrite(storeId))
        co_return failed(429, QStringLiteral("Too many just now, please try again in a minute."));
    const QString path = storePath(storeId) + QStringLiteral("/feedback/") + generateSafeId(QStringLiteral("fb"), m_clock);
    const QVariantMap entry =
        GuestFeedback::document(input, QVariant::fromValue(FieldTransform{FieldTransform::Kind::ServerTimestamp, {}}));
    // Created, never replaced: an id taken already fails the commit.
    co_await m_store.commit(creation(path, entry));
    co_return GuestPageHtml::page(201, QStringLiteral("Thank You!"),
                                  QStringLiteral("<div class=\"thanks\"><p class=\"sign\">✓</p><h2>Thank you for your feedback!</h2>"
                                                 "<p>We appreciate your time and will use this to improve.</p></div>"));
}

// Unlike feedbackForm(), this does not check the id, so callers must have done so: it goes into
// the action as it is.
CloudReply GuestPagesEndpoint::reservationForm(int status, const QString& storeId, const GuestReservationInput& values,
                                               const QString& message) const
{
    // Read once, so that the earliest and latest dates offered come from the same moment even
    // around midnight. The date picker runs from today to daysAhead days later.
    const QDateTime now = m_clock.now().toDateTime();
    // The places go up to %15 and are filled in one arg() call, so text typed by the guest is not
    // scanned for place markers. The guest count is clamped to the allowed range, so an unreadable
    // count, read as 0 on submission, comes back as a number the stepper can work from.
    const QString content =
        QStringLiteral("<h1>Book Your Table</h1>%1<form method=\"post\" action=\"/reserve/%2\">"
                       "<label>Your Name <input name=\"name\" maxlength=\"%3\" required value=\"%4\"></label>"
                       "<label>Phone Number <input name=\"phone\" type=\"tel\" maxlength=\"%5\" required value=\"%6\"></label>"
                       "<label>Date <input name=\"date\" type=\"date\" min=\"%7\" max=\"%8\" value=\"%9\" required></label>"
                       "<label>Time <input name=\"time\" type=\"time\" value=\"%10\" required></label>"
                       "<label>Number of Guests <input name=\"guests\" type=\"number\" min=\"%11\" max=\"%12\" "
                       "value=\"%13\" required></label>"
                       "<label>Special Requests (optional) <textarea name=\"notes\" rows=\"2\" maxlength=\"%14\">%15"
                       "</textarea></label><button type=\"submit\">Reserve Table</button></form>")
            .arg(message.isEmpty() ? QString() : QStringLiteral("<p class=\"card\" id=\"message\">%1</p>").arg(GuestPageHtml::text(message)),
                 storeId, QString::number(GuestReservation::maxNameLength), GuestPageHtml::text(values.name),
                 QString::number(GuestReservation::maxPhoneLength), GuestPageHtml::text(values.phone),
                 now.date().toString(Qt::ISODate), now.addDays(GuestReservation::daysAhead).date().toString(Qt::ISODate),
                 GuestPageHtml::text(values.date), GuestPageHtml::text(values.time),
                 QString::number(GuestReservation::minGuests), QString::number(GuestReservation::maxGuests),
                 QString::number(std::clamp(values.guests, GuestReservation::minGuests, GuestReservation::maxGuests)),
                 QString::number(GuestReservation::maxNotesLength), GuestPageHtml::text(values.notes));
    return GuestPageHtml::page(status, QStringLiteral("Reserve a Table"), content);
}

QCoro::Task<CloudReply> GuestPagesEndpoint::submitReservation(QString storeId, QByteArray body)
{
    const auto failed = [](int status, const QString& message) {
        return GuestPageHtml::page(status, QStringLiteral("Reserve a Table"),
                                   QStringLiteral("<p class=\"card\">Failed to submit reservation: %1</p>")
                                       .arg(GuestPageHtml::text(message)));
    };
    // Comes before parsing, so an oversized body is neither decoded nor sent back in the form.
    if (body.size() > maxFormBytes)
        co_return failed(413, QStringLiteral("The request is too long."));
    const QUrlQuery form = formBody(body);
    const auto field = [&form](const char* name) { return form.queryItemValue(QLatin1String(name), QUrl::FullyDecoded); };
    bool number = false;
    // Spaces around the number are accepted. Text, a fraction, an empty field or a value beyond 64
    // bits leaves `number` false, and the count becomes 0.
    const qint64 guests = field("guests").trimmed().toLongLong(&number);
    const GuestReservationInput input{field("name"), field("phone"), field("date"), field("time"), number ? guests : 0,
                                      field("notes")};
    // The clock's present time goes in because whether a date is acceptable depends on the day. On
    // refusal the form returns with the guest's own entries in place.
    if (const QString refusal = GuestReservation::refusal(input, m_clock.now().toDateTime()); !refusal.isEmpty())
        co_return reservationForm(400, storeId, input,
                                  refusal == GuestReservation::requiredText
                                      ? refusal
                                      : QStringLiteral("Failed to submit reservation: ") + refusal);
    // The form page is shown for any well-formed id, so this is the first point at which the store
    // is known to exist.
    const std::optional<StoredDocument> store = co_await m_store.getDocument(storePath(storeId));
    if (!store)
        co_return notFound();
    if (!takeWrite(storeId))
        co_return failed(429, QStringLiteral("Too many just now, please try again in a minute."));
    // A fresh random id for each request, so sending the same form twice stores two reservations.
    const QString path = storePath(storeId) + QStringLiteral("/reservations/")
 + randomDocumentId();
    // Built from the checked input, with the time left for the store to fill in at commit.
    const QVariantMap request =
        GuestReservation::document(input, QVariant::fromValue(FieldTransform{FieldTransform::Kind::ServerTimestamp, {}}));
    co_await m_store.commit(creation(path, request));
    // The link's id is what the script's again() looks for: where there is a page to go back to,
    // it returns to the filled-in form. Without the script, the href opens a new form instead.
    co_return GuestPageHtml::page(201, QStringLiteral("Reservation Confirmed"),
                                  QStringLiteral("<div class=\"thanks\"><p class=\"sign\">📅</p><h2>Reservation Request Sent!</h2>"
                                                 "<p>You will receive a confirmation shortly.</p>"
                                                 "<p><a class=\"outlined\" id=\"again\" href=\"/reserve/%1\">Make Another Reservation</a>"
                                                 "</p></div>")
                                      .arg(storeId));
}
