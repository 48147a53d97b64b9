/*
 * Sets up what overlay tests share: a theme over in-memory defaults, a QML engine, and a model
 * whose callbacks only count.
 */
#include "OverlayFixture.h"

#include "platform/ui/UiKit.h"

OverlayFixture::OverlayFixture()
    : theme(&defaults, &desktop, [] { return false; }), harness(std::make_unique<QmlHarness>()) {
    Theme::setShared(&theme);
    UiKit::prepare(harness->engine());
    harness->collectWarnings(warnings);
    model.onCopy = [this] { ++copies; };
    model.onRetry = [this] { ++retries; };
    model.onCancel = [this] { ++cancels; };
    model.setReduceMotion(true);
}

OverlayFixture::~OverlayFixture() {
    // The engine goes first: its QML may still use the shared theme, and its warnings go into a
    // list that member order would destroy earlier.
    harness.reset();
    Theme::setShared(nullptr);
}

void OverlayFixture::setDark(bool dark) {
    defaults.set(Theme::appearanceKey, dark ? QStringLiteral("dark") : QStringLiteral("light"));
    model.setDark(dark);
}

DictationOverlayState overlayState(DictationOverlayState::Phase phase) {
    DictationOverlayState state;
    state.phase = phase;
    state.shortcutReady = true;
    return state;
}
