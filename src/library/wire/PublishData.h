/*
 * Holds the publish state of a note after it was changed. Whether it is published and whether it
 * has a password are required; the token, address, expiry, visit count and burn flag may be
 * missing, so test each before showing it.
 */
#pragma once

#include "library/wire/WireCodec.h"

// A note's publish state as the backend answers publish and unpublish.
#define CORVANE_PUBLISH_DATA_FIELDS(F)                                                                       \
    F(Required, bool, isPublished, "isPublished")                                                            \
    F(Optional, QString, publishedToken, "publishedToken")                                                   \
    F(Optional, QString, publishedExpiresAt, "publishedExpiresAt")                                           \
    F(Optional, bool, burnAfterRead, "burnAfterRead")                                                        \
    F(Optional, qint64, visitsCount, "visitsCount")                                                          \
    F(Required, bool, isPasswordProtected, "isPasswordProtected")                                            \
    F(Optional, QString, publishedUrl, "publishedUrl")

// `isPasswordProtected` tells only that a password is set; the password sent in a PublishRequest
// has no member here.
struct PublishData {
    CORVANE_WIRE_RECORD(PublishData, CORVANE_PUBLISH_DATA_FIELDS)
};
