// The Steam operations the steam_* built-ins call after the initialised check.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// User, overlay and screenshots.
double User_IsLoggedOn();
// A Steam id uses 64 bits, while a double is exact for whole numbers only up to 2^53, hence the
// integer return.
int64_t User_GetSteamId();
double User_GetAccountId();
double User_GetAppId();
std::string User_GetGameLanguage();
std::string User_GetAvailableLanguages();
std::string Friends_GetPersonaName();
double Friends_GetUserPersonaName(uint64_t user);
double Overlay_Activate(int32_t page);
double Overlay_ActivateWebPage(const char* address);
double Overlay_ActivateUser(const char* dialog, uint64_t user);
double Overlay_ActivateStore(uint32_t appId);
double Overlay_IsEnabled();
double Overlay_IsActive();
double Screenshot_IsRequested();
double Screenshot_Send(const char* file, double width, double height);

// Achievements and stats.
double Stats_Ready();
double Stats_SetAchievement(const char* name);
double Stats_GetAchievement(const char* name);
double Stats_ClearAchievement(const char* name);
double Stats_SetInt(const char* name, double value);
double Stats_SetFloat(const char* name, double value);
double Stats_SetAvgRate(const char* name, double count, double sessionLength);
double Stats_GetInt(const char* name);
double Stats_GetFloat(const char* name);
double Stats_GetAvgRate(const char* name);
double Stats_ResetAll();
double Stats_ResetAllAndAchievements();

// Leaderboards.
double Leaderboard_Create(const char* name, int32_t sortMethod, int32_t displayType);
double Leaderboard_Upload(const char* name, double score, int32_t buffer, bool force);
double Leaderboard_Download(const char* name, int32_t requestType, int32_t start, int32_t end);
// The leaderboard table's start and end (with the user-stats module).
void Leaderboard_Start();
void Leaderboard_Stop();

// Cloud files and workshop publishing.
double Cloud_IsEnabledForApp();
// Steam lets cloud storage be switched off for the account or for one game, so both checks matter.
// Each also gives 0 without the storage interface.
double Cloud_IsEnabledForAccount();
// 0 can also mean that the storage interface is absent.
double Cloud_FilePersisted(const char* name);
// Without the storage interface both quota calls return 0, which looks the same as a full or
// missing quota.
double Cloud_GetQuotaTotal();
double Cloud_GetQuotaFree();
// Writes `size` bytes of the text, never past its end.
double Cloud_FileWrite(const char* name, const char* data, double size);
// The local name is looked up among the save files first, then in the bundle; 0 when neither has
// it. An existing but empty file is still written, with size 0.
double Cloud_FileWriteFile(const char* cloudName, const char* localName);
// The file's text; empty when nothing was read.
std::string Cloud_FileRead(const char* name);
double Cloud_FileDelete(const char* name);
double Cloud_FileExists(const char* name);
// 0 without the storage interface, so it does not by itself prove that an empty file exists.
double Cloud_FileSize(const char* name);
// 1 means the share was started. Its outcome arrives in a later callback and goes only to the
// console.
double Cloud_FileShare(const char* name);
// Both files must already be in the cloud, and one publish runs at a time. The preview may be an
// empty string but not null, because its first character is read. 1 means the uploads were
// started, not that the item was published.
double Workshop_PublishFile(const char* file, const char* preview, const char* title, const char* description);

// Workshop items.
double UGC_CreateItem(uint32_t consumerAppId, int32_t fileType);
// The handle comes back signed and is passed on unsigned; the conversion keeps all 64 bits, so -1
// arrives as 18446744073709551615.
int64_t UGC_StartItemUpdate(uint32_t appId, uint64_t publishedFileId);
double UGC_SetItemTitle(uint64_t update, const char* title);
double UGC_SetItemDescription(uint64_t update, const char* text);
double UGC_SetItemVisibility(uint64_t update, int32_t visibility);
double UGC_SetItemTags(uint64_t update, const std::vector<const char*>& tags);
double UGC_SetItemContent(uint64_t update, const char* folder);
double UGC_SetItemPreview(uint64_t update, const char* file);
// Steam uploads what was recorded on the handle, so the UGC_SetItem calls belong between
// UGC_StartItemUpdate and this one.
double UGC_SubmitItemUpdate(uint64_t update, const char* changeNote);
double UGC_GetItemUpdateProgress(uint64_t update, int32_t map);
double UGC_SubscribeItem(uint64_t publishedFileId);
double UGC_UnsubscribeItem(uint64_t publishedFileId);
double UGC_GetNumSubscribedItems();
double UGC_GetSubscribedItems(int32_t list);
double UGC_GetItemInstallInfo(uint64_t publishedFileId, int32_t map);
double UGC_GetItemUpdateInfo(uint64_t publishedFileId, int32_t map);
double UGC_Download(uint64_t content, const char* destination);

// Workshop queries and item details.
int64_t UGC_CreateQueryUser(int32_t listType, int32_t matchingType, int32_t sortOrder, int32_t page);
int64_t UGC_CreateQueryUserEx(int32_t listType, int32_t matchingType, int32_t sortOrder, int32_t page, uint32_t accountId,
                              uint32_t creatorAppId, uint32_t consumerAppId);
int64_t UGC_CreateQueryAll(int32_t queryType, int32_t matchingType, int32_t page);
int64_t UGC_CreateQueryAllEx(int32_t queryType, int32_t matchingType, int32_t page, uint32_t creatorAppId,
                             uint32_t consumerAppId);
double UGC_QuerySetCloudFileNameFilter(uint64_t query, const char* name);
double UGC_QuerySetMatchAnyTag(uint64_t query, int32_t any);
double UGC_QuerySetSearchText(uint64_t query, const char* text);
double UGC_QuerySetRankedByTrendDays(uint64_t query, int32_t days);
double UGC_QueryAddRequiredTag(uint64_t query, const char* tag);
double UGC_QueryAddExcludedTag(uint64_t query, const char* tag);
double UGC_QuerySetReturnLongDescription(uint64_t query, int32_t on);
double UGC_QuerySetReturnTotalOnly(uint64_t query, int32_t on);
double UGC_QuerySetAllowCachedResponse(uint64_t query, int32_t seconds);
// Filters and options have to be set on the handle before this call, since Steam does not accept
// them for a query already sent.
double UGC_SendQuery(uint64_t query);
double UGC_RequestItemDetails(uint64_t publishedFileId, int32_t maxAgeSeconds);
