#pragma once

#include <QString>

class RootViewModel;

// The capture actions that the dashboard's capture bar and the welcome
// page's tiles share, by key: "meeting" and "voiceNote" open the capture
// sheet on that mode, "newNote" the note editor, "importAudio" the import.
struct HomeCaptureActions {
    static void perform(RootViewModel &root, const QString &key);
};
