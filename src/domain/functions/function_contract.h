#pragma once
#include "core/services/callable_function.h"

#include <QList>

// Every callable function between the client and the cloud, with the fields of its request and
// of its reply: the client calls these and the local cloud's handlers are registered under them.
namespace CloudFunctions {

// Accounts and sign-in.
inline const CallableFunction exchangeIdToken{"exchangeIdToken", {"idToken"}, {"customToken"}};
inline const CallableFunction syncAccountVerification{
    "syncAccountVerification", {}, {"emailVerified", "phoneVerified", "phone"}};
inline const CallableFunction createDesktopLoginSession{
    "createDesktopLoginSession", {"secret", "onboarding", "registration"}, {"linkCode", "expiresAtMs"}};
inline const CallableFunction generateDesktopToken{
    "generateDesktopToken", {"linkCode"}, {"success", "requiresPhoneVerification", "nonce"}};
inline const CallableFunction redeemDesktopLoginSession{
    "redeemDesktopLoginSession", {"linkCode", "secret", "cancel"}, {"status", "customToken"}};
inline const CallableFunction sendRegistrationOTP{"sendRegistrationOTP", {"email"}, {"success", "error"}};
inline const CallableFunction verifyRegistrationOTP{
    "verifyRegistrationOTP", {"email", "otp"}, {"success", "verificationProof", "error"}};
inline const CallableFunction redeemEmailVerificationProof{
    "redeemEmailVerificationProof", {"proof"}, {"success", "emailVerified", "error"}};
inline const CallableFunction createPhoneVerificationHandoff{
    "createPhoneVerificationHandoff", {"phone", "platform"}, {"nonce", "expiresAtMs"}};
inline const CallableFunction sendPhoneVerificationCode{
    "sendPhoneVerificationCode", {"nonce", "phone"}, {"success", "phone", "error"}};
inline const CallableFunction confirmPhoneVerification{
    "confirmPhoneVerification", {"nonce", "code"}, {"success", "phone", "error"}};
inline const CallableFunction deleteUserAccount{"deleteUserAccount", {}, {"success"}};
inline const CallableFunction redeemReferralCode{"redeemReferralCode", {"code"}, {"success"}};

// Restaurants.
inline const CallableFunction createRestaurant{"createRestaurant", {"name"}, {"hotel"}};
inline const CallableFunction setHotelStatus{"setHotelStatus", {"storeId", "status"}, {"status"}};
inline const CallableFunction completeHotelSetup{
    "completeHotelSetup",
    {"shopName", "ownerName", "ownerUid", "address", "gstNumber", "phone", "isShopSetupComplete"},
    {"success"}};

// Members.
inline const CallableFunction inviteMember{
    "inviteMember", {"storeId", "email", "displayName", "password", "customRoleName"},
    {"memberId", "email", "displayName", "status"}};
inline const CallableFunction updateMember{"updateMember", {"storeId", "memberId", "fields"}, {"memberId"}};
inline const CallableFunction removeMember{"removeMember", {"storeId", "memberId"}, {"memberId"}};
inline const CallableFunction ensureOwnerMember{"ensureOwnerMember", {"storeId"}, {"created"}};
inline const CallableFunction acceptMemberInvites{
    "acceptMemberInvites", {"inviteId"}, {"invites", "placeholders", "invitesError", "placeholdersError"}};

// Staff PINs.
inline const CallableFunction verifyStaffPin{"verifyStaffPin", {"storeId", "email", "pin"}, {"staffId", "error"}};
inline const CallableFunction setStaffPin{"setStaffPin", {"storeId", "staffId", "pin"}, {"success"}};

// Loyalty.
inline const CallableFunction saveRewardBill{"saveRewardBill", {"storeId", "bill", "creditAmount"}, {"success"}};
inline const CallableFunction collectLoyaltyCredit{
    "collectLoyaltyCredit", {"storeId", "customerId", "billId", "collectionId", "amount", "paymentMode", "note"},
    {"success"}};
inline const CallableFunction enrollLoyaltyCustomer{
    "enrollLoyaltyCustomer", {"storeId", "customerId", "marketingConsent", "birthdayMonth", "birthdayDay", "referredBy"},
    {"success"}};
inline const CallableFunction saveLoyaltySettings{"saveLoyaltySettings", {"storeId", "settings"}, {"success"}};
inline const CallableFunction voidLoyaltyRewards{"voidLoyaltyRewards", {"storeId", "billId", "reason"}, {"success"}};
inline const CallableFunction getLoyaltyCreditBills{"getLoyaltyCreditBills", {"storeId", "customerId"},
                                                    {"success", "bills"}};
inline const CallableFunction saveLoyaltyOffer{"saveLoyaltyOffer", {"storeId", "offerId", "editing", "offer"}, {"success"}};
inline const CallableFunction linkLoyaltyBranch{"linkLoyaltyBranch", {"storeId", "programStoreId"}, {"success"}};
inline const CallableFunction getSharedLoyaltyData{"getSharedLoyaltyData", {"storeId", "customerId"},
                                                   {"success", "customers"}};

// Billing.
inline const CallableFunction importHistoricalBills{"importHistoricalBills", {"storeId", "bills"}, {"imported"}};
inline const CallableFunction createPaymentLink{
    "createPaymentLink",
    {"amount", "customerName", "customerPhone", "customerEmail", "description", "billId", "shopName"},
    {"success", "paymentLink", "paymentLinkId", "error"}};
// Why no payment link came: the store has no UPI id of its own and no online payment service
// makes one; "→" leads on to the tab.
inline const QString paymentLinksUnavailable =
    QStringLiteral("UPI ID not configured. Go to Settings → Billing to set up.");
// Support tickets, raised by the caller's own account; a repeat with the same ids writes nothing.
inline const CallableFunction createSupportTicket{
    "createSupportTicket", {"ticketId", "messageId", "subject", "description", "tags"}, {"ticketId"}};
inline const CallableFunction sendSupportMessage{"sendSupportMessage", {"ticketId", "messageId", "text"}, {"success"}};
inline const CallableFunction closeSupportTicket{"closeSupportTicket", {"ticketId", "messageId"}, {"success"}};
inline const CallableFunction markSupportTicketRead{"markSupportTicketRead", {"ticketId"}, {"success"}};
// The operators' side of support: every ticket, and the replies and changes of one.
inline const CallableFunction getAllSupportTickets{"getAllSupportTickets", {"limit"}, {"tickets"}};
inline const CallableFunction getSupportTicket{"getSupportTicket", {"ticketId"}, {"ticket", "messages"}};
inline const CallableFunction markSupportTicketReadAdmin{"markSupportTicketReadAdmin", {"ticketId"}, {"success"}};
inline const CallableFunction sendAdminSupportMessage{"sendAdminSupportMessage", {"ticketId", "messageId", "text"},
                                                      {"success"}};
inline const CallableFunction updateSupportTicketStatus{"updateSupportTicketStatus", {"ticketId", "messageId", "status"},
                                                        {"success"}};
inline const CallableFunction updateSupportTicketPriority{"updateSupportTicketPriority", {"ticketId", "priority"},
                                                          {"success"}};
inline const CallableFunction updateSupportTicketTags{"updateSupportTicketTags", {"ticketId", "tag", "adding"},
                                                      {"success"}};
// The operator console: every one refuses a caller who is not an operator.
inline const CallableFunction getAdminEmails{"getAdminEmails", {}, {"emails", "primaryOwner", "deployment"}};
inline const CallableFunction addAdminEmail{"addAdminEmail", {"email"}, {"emails"}};
inline const CallableFunction removeAdminEmail{"removeAdminEmail", {"email"}, {"emails"}};
inline const CallableFunction getAllUsers{"getAllUsers", {"limit", "startAfter", "searchQuery"},
                                          {"users", "cursor", "hasMore"}};
inline const CallableFunction getRecentUsers{"getRecentUsers", {}, {"users"}};
inline const CallableFunction getUser{"getUser", {"storeId"}, {"user"}};
inline const CallableFunction getUsersRegisteredBetween{"getUsersRegisteredBetween", {"from", "to"}, {"users"}};
inline const CallableFunction getAdminStats{"getAdminStats", {}, {"stats"}};
inline const CallableFunction recalculateStats{"recalculateStats", {}, {"stats"}};
inline const CallableFunction setStoreStatus{"setStoreStatus", {"storeId", "status"}, {"written"}};
inline const CallableFunction getPlatformStats{"getPlatformStats", {}, {"platforms"}};
inline const CallableFunction getFeatureUsageStats{"getFeatureUsageStats", {}, {"billing", "products", "khata"}};
inline const CallableFunction getNpsResults{"getNpsResults", {}, {"results"}};
inline const CallableFunction getNotificationHistory{"getNotificationHistory", {"limit"}, {"notifications"}};
// A composed notification: a global record and one copy per store account.
inline const CallableFunction sendNotificationToAll{
    "sendNotificationToAll", {"title", "body", "type", "sentBy", "data"}, {"recipientCount", "globalNotificationId"}};
inline const CallableFunction sendNotificationToUsers{
    "sendNotificationToUsers", {"title", "body", "type", "sentBy", "data", "userIds"},
    {"recipientCount", "globalNotificationId"}};
// The console's error monitor, performance figures and usage costs.
inline const CallableFunction getGroupedErrors{"getGroupedErrors", {}, {"groups"}};
inline const CallableFunction getDailyErrorCounts{"getDailyErrorCounts", {}, {"days"}};
inline const CallableFunction getHealthSummary{"getHealthSummary", {}, {"summary"}};
inline const CallableFunction markErrorResolved{"markErrorResolved", {"id"}, {"resolved"}};
inline const CallableFunction markErrorGroupResolved{"markErrorGroupResolved", {"errorHash", "ids"}, {"resolved"}};
inline const CallableFunction deleteOldErrorLogs{"deleteOldErrorLogs", {}, {"deleted"}};
inline const CallableFunction getCrashFreeStats{"getCrashFreeStats", {}, {"stats"}};
inline const CallableFunction getScreenPerformanceSummary{"getScreenPerformanceSummary", {}, {"summary"}};
inline const CallableFunction getNetworkHealthSummary{"getNetworkHealthSummary", {}, {"summary"}};
inline const CallableFunction getUsageSummary{"getUsageSummary", {}, {"summary"}};
inline const CallableFunction seedUserUsage{"seedUserUsage", {}, {"seeded"}};
// The shared image library's entries; clients only read "admin_image_library".
inline const CallableFunction createLibraryImage{
    "createLibraryImage", {"id", "name", "description", "category", "imageUrl", "storagePath"}, {"id"}};
inline const CallableFunction updateLibraryImage{"updateLibraryImage", {"id", "name", "description", "category"}, {"id"}};
inline const CallableFunction archiveLibraryImage{"archiveLibraryImage", {"id"}, {"id"}};
inline const CallableFunction importLibraryImage{
    "importLibraryImage", {"id", "name", "description", "category", "imageUrl", "storagePath", "imageHash"}, {"created"}};

// Every function above the local cloud serves: each must have a handler there.
QList<const CallableFunction*> served();
// Functions the client calls that no handler of the local cloud serves yet: a call gets the
// cloud's NOT_FOUND and the caller shows its failure. Each moves to served() with its handler.
QList<const CallableFunction*> unserved();

}
