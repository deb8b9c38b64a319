// The numbers of the plugin's texts in its language files (one quoted line per number).
#pragma once

enum TMessage : int {
  MTitle = 0, // the plugin's title: menus, boxes, dialog frames, report
  MOK = 1,    // buttons
  MCancel = 2,
  MYes = 3,            // also the first button of the abort question
  MNo = 4,             // also its second button
  MThrottleWait = 5,   // throttling question: wait and try again
  MThrottleGiveUp = 6, // throttling question: give up
  MRescan = 7,         // report dialog buttons
  MOpenReport = 8,
  MExceptionIn = 9,    // %s: the entry point's guard name
  MProgressStart = 10, // progress lines
  MProgressReading = 11,
  MProgressHashing = 12,
  MProgressUploading = 13,
  MProgressRescanning = 14,
  MProgressWaitingScan = 15,
  MProgressRetrieving = 16,
  MAbortQuestion = 17,
  MSearch = 18, // report dialog
  MSummaryInitial = 19,
  MSummary = 20,    // %d detected, %d undetected, %d engines, %s scan date
  MReserved21 = 21, // not used; the number stays reserved
  MNoScanDate = 22,
  MReportFileName = 23, // report text
  MReportScanDate = 24,
  MReportNoScanDate = 25,
  MReportScanId = 26,
  MReportResource = 27,
  MReportPermalink = 28,
  MReportDetections = 29, // %d detected, %d engines
  MOptApiKey = 30,        // options dialog
  MOptSignUp = 31,
  MOptMaxFileSize = 32,
  MOptInitialScanTime = 33,
  MOptDelayBetweenChecks = 34,
  MOptCommandLinePrefix = 35,
  MOptUseRescanApi = 36,
  MNoApiKey = 37,           // errors and questions of the scan
  MFileNotFound = 38,       // the name follows on the next line
  MFileTooLarge = 39,       // %lld: the limit in bytes
  MSizeDigitMisplaced = 40, // size limit text; %d: the 1-based position
  MSizeUnitMisplaced = 41,
  MSizeInvalidChar = 42,
  MThrottled = 43,
  MNoPrivileges = 44,
  MUnexpectedStatus = 45,
  MNoScanId = 46,
  MUploadUnknown = 47, // upload question and refusal; the file's path follows
  MUploadAgain = 48,   // the same for a rescan by upload
  MUploadSize = 49,    // %lld: the file's size in bytes
  MUploadPrivacy = 50, // "\n" breaks lines, as in every text below
  MUploadYes = 51,
  MUploadNo = 52,
  MUploadAlways = 53,
  MNotUploaded = 54,
  MUploadsOff = 55,
  MOpenSettings = 56, // button of the box for a missing API key
};

inline constexpr int MessageCount = 57;
