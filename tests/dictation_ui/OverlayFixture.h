#pragma once

#include "QmlHarness.h"
#include "dictation_ui/DictationOverlayModel.h"
#include "platform/defaults/MemoryDefaults.h"
#include "platform/ui/FakeColorSchemeSource.h"
#include "platform/ui/Theme.h"

#include <QStringList>
#include <memory>

#include <gtest/gtest.h>

// The overlays' model under a test Theme and a QML engine that knows the app's
// modules; collects every QML warning.
class OverlayFixture : public ::testing::Test {
protected:
    OverlayFixture();
    ~OverlayFixture() override;

    void setDark(bool dark);

    MemoryDefaults defaults;
    FakeColorSchemeSource desktop;
    Theme theme;
    DictationOverlayModel model;
    std::unique_ptr<QmlHarness> harness;
    QStringList warnings;
    int copies = 0;
    int retries = 0;
    int cancels = 0;
};

// A state of the session for the views.
DictationOverlayState overlayState(DictationOverlayState::Phase phase);
