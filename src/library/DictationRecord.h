/*
 * Lists the fields of a stored dictation once, for the class here and the entity definition in
 * DictationRecord.cpp to expand in step. Each row gives presence, type, getter, setter, stored
 * name and flags. The server id, both transcripts and the recording, provider and destination
 * details can be absent, so readers have to handle a record without them. The entity has no links,
 * so deleting a note does not cascade to dictations, although both are in the account store.
 */
#pragma once

#include "platform/store/StoreEntity.h"

// One entry of the dictation history, kept in the account's library store
// under the entity name "dictations". `displayText` is what the history
// shows; `text` is the raw transcript.
#define CORVANE_DICTATION_RECORD_FIELDS(F)                                                                   \
    F(Required, Uuid, localID, setLocalID, "localID", Store::Unique)                                         \
    F(Optional, Int64, serverID, setServerID, "serverID", Store::NoFlags)                                    \
    F(Required, Text, status, setStatus, "status", Store::NoFlags)                                           \
    F(Optional, Text, text, setText, "text", Store::NoFlags)                                                 \
    F(Optional, Text, cleanedText, setCleanedText, "cleanedText", Store::NoFlags)                            \
    F(Required, Text, displayText, setDisplayText, "displayText", Store::NoFlags)                            \
    F(Optional, Bool, smartFormattingApplied, setSmartFormattingApplied, "smartFormattingApplied",           \
      Store::NoFlags)                                                                                        \
    F(Required, Text, language, setLanguage, "language", Store::NoFlags)                                     \
    F(Required, Double, durationInSeconds, setDurationInSeconds, "durationInSeconds", Store::NoFlags)        \
    F(Optional, Int64, totalWordsCount, setTotalWordsCount, "totalWordsCount", Store::NoFlags)               \
    F(Optional, Int64, recordingID, setRecordingID, "recordingID", Store::NoFlags)                           \
    F(Optional, Text, recordingURI, setRecordingURI, "recordingURI", Store::NoFlags)                         \
    F(Optional, Int64, providerID, setProviderID, "providerID", Store::NoFlags)                              \
    F(Optional, Text, providerSlug, setProviderSlug, "providerSlug", Store::NoFlags)                         \
    F(Required, Date, createdAt, setCreatedAt, "createdAt", Store::NoFlags)                                  \
    F(Optional, Text, destinationApp, setDestinationApp, "destinationApp", Store::NoFlags)                   \
    F(Optional, Text, destinationBundleID, setDestinationBundleID, "destinationBundleID", Store::NoFlags)    \
    F(Optional, Text, destinationDomain, setDestinationDomain, "destinationDomain", Store::NoFlags)

// `displayText` is required while `text` and `cleanedText` are optional, so a record has something
// to show even without a transcript. `smartFormattingApplied` has three states, and absent is not
// the same as false. `recordingID` and `providerID` are plain numbers, not links the store
// follows.
class DictationRecord : public StoreObject {
    Q_OBJECT
    CORVANE_STORE_ENTITY(DictationRecord, CORVANE_DICTATION_RECORD_FIELDS)
};
