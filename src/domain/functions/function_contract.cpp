#include "domain/functions/function_contract.h"

namespace CloudFunctions {

QList<const CallableFunction*> served()
{
    return {&exchangeIdToken, &syncAccountVerification, &createDesktopLoginSession, &generateDesktopToken,
            &redeemDesktopLoginSession, &sendRegistrationOTP, &verifyRegistrationOTP, &redeemEmailVerificationProof,
            &createPhoneVerificationHandoff, &sendPhoneVerificationCode, &confirmPhoneVerification,
            &deleteUserAccount, &redeemReferralCode, &createRestaurant, &setHotelStatus, &completeHotelSetup, &inviteMember,
            &updateMember, &removeMember, &ensureOwnerMember, &acceptMemberInvites, &verifyStaffPin,
            &setStaffPin, &saveRewardBill, &collectLoyaltyCredit, &enrollLoyaltyCustomer,
            &saveLoyaltySettings, &voidLoyaltyRewards, &getLoyaltyCreditBills,
            &saveLoyaltyOffer, &linkLoyaltyBranch, &getSharedLoyaltyData, &importHistoricalBills, &createPaymentLink,
            &getAdminEmails, &addAdminEmail, &removeAdminEmail,
            &getAllUsers, &getRecentUsers, &getUser, &getUsersRegisteredBetween, &getAdminStats,
            &recalculateStats, &setStoreStatus, &getPlatformStats, &getFeatureUsageStats, &getNpsResults,
            &getNotificationHistory,
            &getGroupedErrors, &getDailyErrorCounts, &getHealthSummary, &markErrorResolved, &markErrorGroupResolved,
            &deleteOldErrorLogs, &getCrashFreeStats, &getScreenPerformanceSummary, &getNetworkHealthSummary,
            &getUsageSummary, &seedUserUsage,
            &createLibraryImage, &updateLibraryImage, &archiveLibraryImage, &importLibraryImage,
            &sendNotificationToAll, &sendNotificationToUsers,
            &createSupportTicket, &sendSupportMessage, &closeSupportTicket, &markSupportTicketRead,
            &getAllSupportTickets, &getSupportTicket, &markSupportTicketReadAdmin, &sendAdminSupportMessage,
            &updateSupportTicketStatus, &updateSupportTicketPriority, &updateSupportTicketTags};
}

QList<const CallableFunction*> unserved()
{
    return {};
}

}
