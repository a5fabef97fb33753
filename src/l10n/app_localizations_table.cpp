/*
 * Holds the texts as compile-time rows and turns them, on first use, into one hash map per
 * language. A call to `keys` or `texts` goes through `table()`, which builds the single `Table`
 * from `rows` and returns that same object from then on. After construction nothing changes it, so
 * the references handed out keep pointing at the same data. `AppLocalizations::translate` is the
 * reader: it asks for its own language's map first and for the English one on a miss.
 */
#include "l10n/app_localizations.h"

#include <QHash>
#include <QStringList>

// The language table: one row per key, in the table's order, with its English, Hindi and
// Telugu texts. Every language holds every key.
namespace {

// One line of the table, filled by position: key, English, Hindi, Telugu. The compiler cannot tell
// the columns apart, so two swapped literals build without complaint and show up as the wrong
// language. Another language needs a field here, a literal in each row, a map and an insert in
// `Table`, and its code in `supportedLanguages()`.
struct Row
{
    // The identifier that the getters pass to `translate`. It must match letter for letter, and it
    // does not have to resemble the text: "udhar" reads "Credit" in English.
    const char16_t* key;
    // The English text, which also serves as the fallback when another language's map has no entry
    // for the key.
    const char16_t* en;
    // The Hindi text, stored under "hi". The fallback works on absent keys and not on blank texts,
    // so an empty literal here would be shown as empty.
    const char16_t* hi;
    // The Telugu text, stored under "te". Being the last field, it is the one a row with only
    // three literals leaves as a null pointer; that becomes a null string under a present key, so
    // the text would be blank instead of English.
    const char16_t* te;
};

// The order of these rows is the order `keys()` reports. Names in braces, such as {count},
// {number} and {days}, are filled in after the lookup, so a translation must keep them spelled
// alike, though it may move them within the sentence. The rows "english", "hindi" and "telugu"
// repeat one text in all columns, so a language's name reads the same whichever language is in
// force. Some Telugu texts, "dashboard" among them, contain an invisible zero-width non-joiner
// that affects how letters join; keep it when editing.
constexpr Row rows[] = {
    {u"appName", u"Quelmo Direvoridav", u"Quelmo Direvoridav", u"Quelmo Direvoridav"},
    {u"appTagline", u"Billing and management for restaurants", u"रेस्टोरेंट के लिए बिलिंग और प्रबंधन", u"రెస్టారెంట్ల కోసం బిల్లింగ్ మరియు నిర్వహణ"},
    {u"billing", u"Billing", u"बिलिंग", u"బిల్లింగ్"},
    {u"khata", u"Khata", u"खाता", u"ఖాతా"},
    {u"products", u"Menu", u"सामान", u"ఉత్పత్తులు"},
    {u"reports", u"Reports", u"रिपोर्ट", u"రిపోర్టులు"},
    {u"dashboard", u"Dashboard", u"डैशबोर्ड", u"డాష్‌బోర్డ్"},
    {u"settings", u"Settings", u"सेटिंग्स", u"సెట్టింగ్స్"},
    {u"save", u"Save", u"सहेजें", u"సేవ్ చేయి"},
    {u"cancel", u"Cancel", u"रद्द करें", u"రద్దు చేయి"},
    {u"delete", u"Delete", u"हटाएं", u"తొలగించు"},
    {u"add", u"Add", u"जोड़ें", u"జోడించు"},
    {u"edit", u"Edit", u"बदलें", u"సవరించు"},
    {u"search", u"Search", u"खोजें", u"వెతకండి"},
    {u"searchProducts", u"Search menu items...", u"सामान खोजें...", u"ఉత్పత్తులను వెతకండి..."},
    {u"share", u"Share", u"शेयर करें", u"షేర్"},
    {u"close", u"Close", u"बंद करें", u"మూసివేయి"},
    {u"confirm", u"Confirm", u"पुष्टि करें", u"నిర్ధారించు"},
    {u"retry", u"Retry", u"फिर से कोशिश करें", u"మళ్ళీ ప్రయత్నించు"},
    {u"loading", u"Loading...", u"लोड हो रहा है...", u"లోడ్ అవుతోంది..."},
    {u"noData", u"No data available", u"कोई डेटा नहीं", u"డేటా లేదు"},
    {u"total", u"Total", u"कुल", u"మొత్తం"},
    {u"subTotal", u"Sub Total", u"उप-योग", u"ఉప మొత్తం"},
    {u"cash", u"Cash", u"नकद", u"నగదు"},
    {u"upi", u"UPI", u"यूपीआई", u"యుపిఐ"},
    {u"udhar", u"Credit", u"उधार", u"అరువు"},
    {u"pay", u"Pay", u"भुगतान करें", u"చెల్లించు"},
    {u"payNow", u"Pay Now", u"अभी भुगतान करें", u"ఇప్పుడే చెల్లించు"},
    {u"receivedAmount", u"Received Amount", u"प्राप्त राशि", u"అందిన మొత్తం"},
    {u"change", u"Change", u"बाकी पैसे", u"చిల్లర"},
    {u"quickAmounts", u"Quick Amounts", u"झटपट राशि", u"త్వరిత మొత్తాలు"},
    {u"selectPaymentMethod", u"Select Payment Method", u"भुगतान का तरीका चुनें", u"చెల్లింపు విధానాన్ని ఎంచుకోండి"},
    {u"billComplete", u"Bill Complete!", u"बिल पूरा हुआ!", u"బిల్లు పూర్తయింది!"},
    {u"billNumber", u"Bill #{number}", u"बिल #{number}", u"బిల్లు #{number}"},
    {u"printReceipt", u"Print Receipt", u"रसीद प्रिंट करें", u"రసీదు ప్రింట్ చేయి"},
    {u"shareReceipt", u"Share Receipt", u"रसीद शेयर करें", u"రసీదు షేర్ చేయి"},
    {u"newBill", u"New Bill", u"नया बिल", u"కొత్త బిల్లు"},
    {u"cart", u"Order", u"ऑर्डर", u"ఆర్డర్"},
    {u"emptyCart", u"Order is empty", u"कार्ट खाली है", u"కార్ట్ ఖాళీగా ఉంది"},
    {u"addProductsToCart", u"Add items to start billing", u"बिलिंग शुरू करने के लिए आइटम जोड़ें", u"బిల్లింగ్ ప్రారంభించడానికి ఐటమ్‌లు జోడించండి"},
    {u"itemsInCart", u"{count} items", u"{count} आइटम", u"{count} ఐటమ్‌లు"},
    {u"scanBarcode", u"Scan Barcode", u"बारकोड स्कैन करें", u"బార్‌కోడ్ స్కాన్ చేయి"},
    {u"barcode", u"Barcode", u"बारकोड", u"బార్‌కోడ్"},
    {u"productName", u"Item Name", u"आइटम का नाम", u"ఐటమ్ పేరు"},
    {u"price", u"Price", u"कीमत", u"ధర"},
    {u"sellingPrice", u"Selling Price", u"बिक्री मूल्य", u"అమ్మకపు ధర"},
    {u"purchasePrice", u"Purchase Price", u"खरीद मूल्य", u"కొనుగోలు ధర"},
    {u"stock", u"Stock", u"स्टॉक", u"స్టాక్"},
    {u"unit", u"Unit", u"इकाई", u"యూనిట్"},
    {u"lowStock", u"Low Stock", u"कम स्टॉक", u"తక్కువ స్టాక్"},
    {u"outOfStock", u"Out of Stock", u"स्टॉक खत्म", u"స్టాక్ లేదు"},
    {u"lowStockAlert", u"Low Stock Alert", u"कम स्टॉक चेतावनी", u"తక్కువ స్టాక్ హెచ్చరిక"},
    {u"addProduct", u"Add Menu Item", u"सामान जोड़ें", u"ఉత్పత్తి జోడించు"},
    {u"editProduct", u"Edit Menu Item", u"मेनू आइटम बदलें", u"మెనూ ఐటమ్ సవరించు"},
    {u"deleteProduct", u"Delete Menu Item", u"मेनू आइटम हटाएं", u"మెనూ ఐటమ్ తొలగించు"},
    {u"deleteProductConfirm", u"Are you sure you want to delete this menu item?", u"क्या आप वाकई यह मेनू आइटम हटाना चाहते हैं?", u"మీరు ఖచ్చితంగా ఈ మెనూ ఐటమ్‌ను తొలగించాలనుకుంటున్నారా?"},
    {u"noProducts", u"No menu items yet", u"कोई सामान नहीं", u"ఉత్పత్తులు లేవు"},
    {u"addFirstProduct", u"Add your first menu item to get started", u"शुरू करने के लिए पहला सामान जोड़ें", u"ప్రారంభించడానికి మొదటి ఉత్పత్తిని జోడించండి"},
    {u"allProducts", u"All", u"सभी", u"అన్నీ"},
    {u"productAdded", u"Menu item added successfully", u"मेनू आइटम सफलतापूर्वक जोड़ा गया", u"మెనూ ఐటమ్ విజయవంతంగా జోడించబడింది"},
    {u"productUpdated", u"Menu item updated successfully", u"मेनू आइटम सफलतापूर्वक अपडेट हुआ", u"మెనూ ఐటమ్ విజయవంతంగా నవీకరించబడింది"},
    {u"productDeleted", u"Menu item deleted successfully", u"मेनू आइटम सफलतापूर्वक हटाया गया", u"మెనూ ఐటమ్ విజయవంతంగా తొలగించబడింది"},
    {u"exportProducts", u"Export Menu", u"मेनू निर्यात करें", u"మెనూ ఎగుమతి"},
    {u"importProducts", u"Import Menu", u"मेनू आयात करें", u"మెనూ దిగుమతి"},
    {u"productCatalog", u"Menu Catalog", u"मेनू सूची", u"మెనూ కేటలాగ్"},
    {u"selectProducts", u"Select Menu Items", u"मेनू आइटम चुनें", u"మెనూ ఐటమ్‌లను ఎంచుకోండి"},
    {u"clear", u"Clear", u"साफ करें", u"క్లియర్"},
    {u"customer", u"Guest", u"मेहमान", u"అతిథి"},
    {u"customers", u"Guests", u"मेहमान", u"అతిథులు"},
    {u"customerName", u"Guest Name", u"मेहमान का नाम", u"అతిథి పేరు"},
    {u"phone", u"Phone", u"फ़ोन", u"ఫోన్"},
    {u"address", u"Address", u"पता", u"చిరునామా"},
    {u"balance", u"Balance", u"बकाया", u"బ్యాలెన్స్"},
    {u"payment", u"Payment", u"भुगतान", u"చెల్లింపు"},
    {u"recordPayment", u"Record Payment", u"भुगतान दर्ज करें", u"చెల్లింపు నమోదు చేయి"},
    {u"sendReminder", u"Send Reminder", u"याद दिलाएं", u"రిమైండర్ పంపు"},
    {u"reminder", u"Reminder", u"याद दिलाना", u"రిమైండర్"},
    {u"totalDue", u"Total Due", u"कुल बकाया", u"మొత్తం బాకీ"},
    {u"addCustomer", u"Add Guest", u"ग्राहक जोड़ें", u"కస్టమర్ జోడించు"},
    {u"editCustomer", u"Edit Guest", u"मेहमान बदलें", u"అతిథిని సవరించు"},
    {u"noCustomers", u"No guests yet", u"कोई ग्राहक नहीं", u"కస్టమర్లు లేరు"},
    {u"addFirstCustomer", u"Add your first guest to track credit", u"उधार ट्रैक करने के लिए ग्राहक जोड़ें", u"అరువు ట్రాక్ చేయడానికి కస్టమర్ జోడించండి"},
    {u"allCustomers", u"All", u"सभी", u"అందరూ"},
    {u"withDue", u"With Due", u"बकाया वाले", u"బాకీ ఉన్నవారు"},
    {u"paid", u"Paid", u"चुकाया", u"చెల్లించారు"},
    {u"daysAgo", u"{days} days ago", u"{days} दिन पहले", u"{days} రోజుల క్రితం"},
    {u"paymentRecorded", u"Payment recorded successfully", u"भुगतान सफलतापूर्वक दर्ज हुआ", u"చెల్లింపు విజయవంతంగా నమోదైంది"},
    {u"transactions", u"Transactions", u"लेन-देन", u"లావాదేవీలు"},
    {u"purchase", u"Purchase", u"खरीद", u"కొనుగోలు"},
    {u"noTransactions", u"No transactions yet", u"अभी कोई लेन-देन नहीं", u"ఇంకా లావాదేవీలు లేవు"},
    {u"today", u"Today", u"आज", u"ఈరోజు"},
    {u"thisWeek", u"This Week", u"इस सप्ताह", u"ఈ వారం"},
    {u"thisMonth", u"This Month", u"इस महीने", u"ఈ నెల"},
    {u"totalSales", u"Total Sales", u"कुल बिक्री", u"మొత్తం అమ్మకాలు"},
    {u"billsCount", u"{count} bills", u"{count} बिल", u"{count} బిల్లులు"},
    {u"averageBill", u"Avg", u"औसत", u"సగటు"},
    {u"exportPdf", u"Export PDF", u"पीडीएफ निर्यात", u"PDF ఎగుమతి"},
    {u"topSellingProducts", u"Popular Dishes", u"सबसे ज्यादा बिकने वाले", u"ఎక్కువగా అమ్ముడైనవి"},
    {u"noSalesData", u"No sales data available", u"बिक्री डेटा उपलब्ध नहीं", u"అమ్మకాల డేటా లేదు"},
    {u"unitsSold", u"{count} units sold", u"{count} यूनिट बिके", u"{count} యూనిట్లు అమ్ముడయ్యాయి"},
    {u"recentBills", u"Recent Bills", u"हाल के बिल", u"ఇటీవలి బిల్లులు"},
    {u"shopDetails", u"Restaurant Details", u"रेस्टोरेंट का विवरण", u"రెస్టారెంట్ వివరాలు"},
    {u"shopName", u"Restaurant Name", u"दुकान का नाम", u"షాప్ పేరు"},
    {u"ownerName", u"Owner Name", u"मालिक का नाम", u"యజమాని పేరు"},
    {u"gstNumber", u"GST Number", u"जीएसटी नंबर", u"జీఎస్టీ నంబర్"},
    {u"appearance", u"Appearance", u"रूप-रंग", u"రూపురేఖలు"},
    {u"darkMode", u"Dark Mode", u"डार्क मोड", u"డార్క్ మోడ్"},
    {u"language", u"Language", u"भाषा", u"భాష"},
    {u"selectLanguage", u"Select Language", u"भाषा चुनें", u"భాషను ఎంచుకోండి"},
    {u"english", u"English", u"English", u"English"},
    {u"hindi", u"हिंदी", u"हिंदी", u"हिंदी"},
    {u"telugu", u"తెలుగు", u"తెలుగు", u"తెలుగు"},
    {u"printer", u"Printer Settings", u"प्रिंटर सेटिंग्स", u"ప్రింటర్ సెట్టింగ్స్"},
    {u"configurePrinter", u"Configure Printer", u"प्रिंटर सेट करें", u"ప్రింటర్ కాన్ఫిగర్ చేయి"},
    {u"dataManagement", u"Data Management", u"डेटा प्रबंधन", u"డేటా నిర్వహణ"},
    {u"backupData", u"Backup Data", u"डेटा बैकअप", u"డేటా బ్యాకప్"},
    {u"exportData", u"Export Data", u"डेटा निर्यात करें", u"డేటా ఎగుమతి"},
    {u"support", u"Support", u"सहायता", u"సహాయం"},
    {u"helpCenter", u"Help Center", u"सहायता केंद्र", u"సహాయ కేంద్రం"},
    {u"sendFeedback", u"Send Feedback", u"सुझाव भेजें", u"అభిప్రాయం పంపు"},
    {u"rateApp", u"Rate App", u"ऐप को रेटिंग दें", u"యాప్‌కు రేటింగ్ ఇవ్వండి"},
    {u"about", u"About", u"जानकारी", u"గురించి"},
    {u"version", u"Version", u"संस्करण", u"వెర్షన్"},
    {u"signOut", u"Sign Out", u"साइन आउट", u"సైన్ అవుట్"},
    {u"signOutConfirm", u"Are you sure you want to sign out?", u"क्या आप वाकई साइन आउट करना चाहते हैं?", u"మీరు ఖచ్చితంగా సైన్ అవుట్ చేయాలనుకుంటున్నారా?"},
    {u"login", u"Login", u"लॉगिन", u"లాగిన్"},
    {u"signUp", u"Sign Up", u"साइन अप", u"సైన్ అప్"},
    {u"email", u"Email", u"ईमेल", u"ఈమెయిల్"},
    {u"password", u"Password", u"पासवर्ड", u"పాస్‌వర్డ్"},
    {u"forgotPassword", u"Forgot Password?", u"पासवर्ड भूल गए?", u"పాస్‌వర్డ్ మర్చిపోయారా?"},
    {u"welcomeBack", u"Welcome Back!", u"फिर से स्वागत है!", u"మళ్ళీ స్వాగతం!"},
    {u"loginToContinue", u"Login to continue to your restaurant", u"अपने रेस्टोरेंट में जाने के लिए लॉगिन करें", u"మీ రెస్టారెంట్‌కు కొనసాగడానికి లాగిన్ చేయండి"},
    {u"dontHaveAccount", u"Don't have an account?", u"खाता नहीं है?", u"ఖాతా లేదా?"},
    {u"alreadyHaveAccount", u"Already have an account?", u"पहले से खाता है?", u"ఇప్పటికే ఖాతా ఉందా?"},
    {u"createAccount", u"Create Account", u"खाता बनाएं", u"ఖాతా సృష్టించు"},
    {u"setupShop", u"Setup Your Restaurant", u"अपना रेस्टोरेंट सेट करें", u"మీ రెస్టారెంట్‌ను సెటప్ చేయండి"},
    {u"enterShopDetails", u"Enter your restaurant details to get started", u"शुरू करने के लिए अपने रेस्टोरेंट का विवरण भरें", u"ప్రారంభించడానికి మీ రెస్టారెంట్ వివరాలు నమోదు చేయండి"},
    {u"getStarted", u"Get Started", u"शुरू करें", u"ప్రారంభించండి"},
    {u"resetPassword", u"Reset Password", u"पासवर्ड रीसेट करें", u"పాస్‌వర్డ్ రీసెట్ చేయి"},
    {u"sendResetLink", u"Send Reset Link", u"रीसेट लिंक भेजें", u"రీసెట్ లింక్ పంపు"},
    {u"backToLogin", u"Back to Login", u"लॉगिन पर वापस जाएं", u"లాగిన్‌కు తిరిగి వెళ్ళు"},
    {u"syncNow", u"Sync Now", u"अभी सिंक करें", u"ఇప్పుడే సింక్ చేయి"},
    {u"syncStatus", u"Sync Status", u"सिंक स्थिति", u"సింక్ స్థితి"},
    {u"syncInterval", u"Sync Interval", u"सिंक अंतराल", u"సింక్ వ్యవధి"},
    {u"dataRetention", u"Data Retention", u"डेटा अवधि", u"డేటా నిల్వ వ్యవధి"},
    {u"paperSize", u"Paper Size", u"कागज़ का आकार", u"కాగితం పరిమాణం"},
    {u"fontSize", u"Font Size", u"अक्षर का आकार", u"అక్షరాల పరిమాణం"},
    {u"themeSettings", u"Theme Settings", u"थीम सेटिंग्स", u"థీమ్ సెట్టింగ్స్"},
    {u"reset", u"Reset", u"रीसेट करें", u"రీసెట్ చేయి"},
    {u"themeMode", u"Theme Mode", u"थीम मोड", u"థీమ్ మోడ్"},
    {u"useSystemTheme", u"Use System Theme", u"सिस्टम थीम इस्तेमाल करें", u"సిస్టమ్ థీమ్ వాడండి"},
    {u"matchDeviceSettings", u"Match your device settings", u"अपने डिवाइस की सेटिंग्स के अनुसार", u"మీ పరికర సెట్టింగ్స్‌కు అనుగుణంగా"},
    {u"enableDarkAppearance", u"Enable dark appearance", u"गहरा रूप चालू करें", u"డార్క్ రూపాన్ని ఆన్ చేయండి"},
    {u"primaryColor", u"Primary Color", u"मुख्य रंग", u"ప్రధాన రంగు"},
    {u"fontFamily", u"Font Family", u"फ़ॉन्ट शैली", u"ఫాంట్ శైలి"},
    {u"sizeSmall", u"Small", u"छोटा", u"చిన్నది"},
    {u"sizeCompact", u"Compact", u"सामान्य", u"సాధారణం"},
    {u"sizeLarge", u"Large", u"बड़ा", u"పెద్దది"},
    {u"preview", u"Preview", u"पूर्वावलोकन", u"ప్రివ్యూ"},
    {u"headingText", u"Heading Text", u"शीर्षक पाठ", u"శీర్షిక పాఠ్యం"},
    {u"previewBodyText", u"Body text looks like this. You can preview how your content will appear.", u"मुख्य पाठ ऐसा दिखता है। आप पहले से देख सकते हैं कि आपकी सामग्री कैसी दिखेगी।", u"ప్రధాన పాఠ్యం ఇలా కనిపిస్తుంది. మీ కంటెంట్ ఎలా కనిపిస్తుందో ముందే చూడవచ్చు."},
    {u"primary", u"Primary", u"मुख्य", u"ప్రధాన"},
    {u"secondary", u"Secondary", u"गौण", u"ద్వితీయ"},
    {u"printerSettings", u"Printer Settings", u"प्रिंटर सेटिंग्स", u"ప్రింటర్ సెట్టింగ్స్"},
    {u"editShopDetails", u"Edit Restaurant Details", u"रेस्टोरेंट का विवरण बदलें", u"రెస్టారెంట్ వివరాలు సవరించు"},
    {u"connected", u"Connected", u"जुड़ा हुआ", u"కనెక్ట్ అయింది"},
    {u"notConnected", u"Not connected", u"जुड़ा नहीं है", u"కనెక్ట్ కాలేదు"},
    {u"logout", u"Logout", u"लॉगआउट", u"లాగ్అవుట్"},
    {u"on", u"On", u"चालू", u"ఆన్"},
    {u"off", u"Off", u"बंद", u"ఆఫ్"},
    {u"shopInformation", u"Restaurant Information", u"रेस्टोरेंट की जानकारी", u"రెస్టారెంట్ సమాచారం"},
    {u"appSettings", u"App Settings", u"ऐप सेटिंग्स", u"యాప్ సెట్టింగ్స్"},
    {u"sync", u"Sync", u"सिंक", u"సింక్"},
    {u"pendingChanges", u"pending changes", u"बाकी बदलाव", u"పెండింగ్ మార్పులు"},
    {u"uploadPendingChanges", u"Upload pending changes", u"बाकी बदलाव अपलोड करें", u"పెండింగ్ మార్పులను అప్‌లోడ్ చేయి"},
    {u"syncCompleted", u"Sync completed!", u"सिंक पूरा हुआ!", u"సింక్ పూర్తయింది!"},
    {u"syncFailed", u"Sync failed", u"सिंक विफल", u"సింక్ విఫలమైంది"},
    {u"loginEmail", u"Login Email", u"लॉगिन ईमेल", u"లాగిన్ ఈమెయిల్"},
    {u"days", u"days", u"दिन", u"రోజులు"},
    {u"error", u"Error", u"त्रुटि", u"లోపం"},
    {u"somethingWentWrong", u"Something went wrong", u"कुछ गलत हो गया", u"ఏదో తప్పు జరిగింది"},
    {u"networkError", u"Network error. Please check your connection.", u"नेटवर्क त्रुटि। कृपया अपना कनेक्शन जांचें।", u"నెట్‌వర్క్ లోపం. దయచేసి మీ కనెక్షన్‌ను తనిఖీ చేయండి."},
    {u"tryAgain", u"Try Again", u"फिर से कोशिश करें", u"మళ్ళీ ప్రయత్నించండి"},
    {u"accountSettings", u"Account Settings", u"खाता सेटिंग्स", u"ఖాతా సెట్టింగ్స్"},
    {u"downloadMyData", u"Download My Data", u"मेरा डेटा डाउनलोड करें", u"నా డేటా డౌన్‌లోడ్ చేయి"},
    {u"exportDataAsJson", u"Export all your data as JSON", u"अपना सारा डेटा JSON में निर्यात करें", u"మీ డేటా మొత్తాన్ని JSON గా ఎగుమతి చేయండి"},
    {u"privacyPolicy", u"Privacy Policy", u"गोपनीयता नीति", u"గోప్యతా విధానం"},
    {u"termsOfService", u"Terms of Service", u"सेवा की शर्तें", u"సేవా నిబంధనలు"},
    {u"deleteAccount", u"Delete Account?", u"खाता हटाएं?", u"ఖాతా తొలగించాలా?"},
    {u"deleteEverything", u"Delete Everything", u"सब कुछ हटाएं", u"అన్నీ తొలగించు"},
    {u"typeDeleteToConfirm", u"Type DELETE to confirm", u"पुष्टि के लिए DELETE लिखें", u"నిర్ధారించడానికి DELETE అని టైప్ చేయండి"},
    {u"confirmDelete", u"Confirm Delete", u"हटाने की पुष्टि करें", u"తొలగింపును నిర్ధారించు"},
    {u"deletingAccount", u"Deleting account and all data...", u"खाता और सारा डेटा हटाया जा रहा है...", u"ఖాతా మరియు మొత్తం డేటా తొలగించబడుతోంది..."},
    {u"deleteAccountFailed", u"Failed to delete account. Please try again.", u"खाता हटाया नहीं जा सका। कृपया फिर से कोशिश करें।", u"ఖాతాను తొలగించడం విఫలమైంది. దయచేసి మళ్ళీ ప్రయత్నించండి."},
    {u"preparingDataExport", u"Preparing your data export...", u"आपका डेटा निर्यात तैयार हो रहा है...", u"మీ డేటా ఎగుమతి సిద్ధమవుతోంది..."},
    {u"accountSettingsSaved", u"Account settings saved", u"खाता सेटिंग्स सहेजी गईं", u"ఖాతా సెట్టింగ్స్ సేవ్ అయ్యాయి"},
    {u"shareInviteLink", u"Share Invite Link", u"आमंत्रण लिंक शेयर करें", u"ఆహ్వాన లింక్ షేర్ చేయి"},
    {u"enterFriendCode", u"Have a friend's code? Enter it here", u"किसी दोस्त का कोड है? यहां डालें", u"స్నేహితుడి కోడ్ ఉందా? ఇక్కడ నమోదు చేయండి"},
    {u"enterReferralCode", u"Enter Referral Code", u"रेफ़रल कोड डालें", u"రెఫరల్ కోడ్ నమోదు చేయండి"},
    {u"apply", u"Apply", u"लागू करें", u"వర్తింపజేయి"},
    {u"referralCodeApplied", u"Referral code applied!", u"रेफ़रल कोड लागू हुआ!", u"రెఫరల్ కోడ్ వర్తింపజేయబడింది!"},
    {u"exportFailed", u"Export failed", u"निर्यात विफल", u"ఎగుమతి విఫలమైంది"},
    {u"comingSoon", u"Coming soon!", u"जल्द आ रहा है!", u"త్వరలో వస్తోంది!"},
};

// The lookup form of the rows. The array would have to be searched from the top for each text,
// whereas two hash lookups, language and then key, find it directly. It is filled in the
// constructor and afterwards reached only through a const reference.
struct Table
{
    // Kept beside the maps because a QHash has no dependable order; this list is what preserves
    // the order of the rows.
    QStringList keys;
    // Language code to that language's map of key to text. The outer codes are bare languages,
    // "en", "hi" and "te", without a country, so "hi_IN" would find nothing; `AppLocalizations`
    // cuts the country off before it asks. They need to agree with `supportedLanguages()`, or a
    // language could be offered and still read as English.
    QHash<QString, QHash<QString, QString>> languages;

    // Copies each literal into a QString once, so that later lookups hand out shared strings
    // instead of converting again. The cost falls on the first caller of `table()`, and the texts
    // of all three languages are loaded whichever one is in use.
    Table()
    {
        // Indexing a QHash with an absent key inserts an empty value, so these three lines create
        // the language maps as well as naming them for the loop.
        QHash<QString, QString>& en = languages[QStringLiteral("en")];
        QHash<QString, QString>& hi = languages[QStringLiteral("hi")];
        QHash<QString, QString>& te = languages[QStringLiteral("te")];
        // One pass fills the list and the three maps together, so a row's key ends up in all of
        // them and no language can lack a key that another has.
        for (const Row& row : rows) {
            // Without a length, `fromUtf16` reads up to the terminating zero, which a string
            // literal has. The key is converted once per row and then shared: QString copies refer
            // to the same characters until one is changed, so the list and the three maps do not
            // each store their own.
            const QString key = QString::fromUtf16(row.key);
            // Appending does not look for repeats, so a key written in two rows would be listed
            // twice here.
            keys.append(key);
            // Inserting under a key that is already there replaces its text. With two rows for one
            // key the later row would win in all three maps, while the list above would hold both;
            // hence one row per key.
            en.insert(key, QString::fromUtf16(row.en));
            hi.insert(key, QString::fromUtf16(row.hi));
            te.insert(key, QString::fromUtf16(row.te));
        }
    }
};

// The single way to the built data. `keys` and `texts` both come through here, so whichever is
// called first triggers the construction and the other finds it done.
const Table& table()
{
    // A local static is built when control first reaches it, not at program start, so code that
    // runs during static initialisation elsewhere can already ask for texts. C++ runs the
    // construction once even if several threads arrive together; the others wait until it has
    // finished.
    static const Table built;
    return built;
}

}

namespace AppLocalizationTable {

// Gives the keys in row order, the same for all languages. The reference points into the one
// table; a caller that wants to sort or filter the list has to take a copy first.
const QStringList& keys()
{
    return table().keys;
}

// Finds the map for an exact language code. "hi" gives the Hindi map, while "fr" gives an empty
// one, in which `translate` finds nothing and moves on to English. Callers therefore need no
// separate test for an unknown language and can search the result straight away.
const QHash<QString, QString>& texts(const QString& language)
{
    // The function returns a reference, so the empty answer needs an object that outlives the
    // call; a temporary map would be gone by the time the caller searched it.
    static const QHash<QString, QString> none;
    // `constFind` looks without inserting, so asking for an unknown language leaves the table as
    // it was and yields the end iterator.
    const auto found = table().languages.constFind(language);
    // The end iterator must not be dereferenced, so it is tested first. Both branches are const
    // objects of the same type, which makes the whole expression refer to one of them; were one
    // branch a temporary, the result would be a copy and the returned reference would dangle.
    return found == table().languages.constEnd() ? none : *found;
}

}
