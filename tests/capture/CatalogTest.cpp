/*
 * Checks which microphone is picked, listed and stored, with devices, settings and time all held
 * in memory. The first test calls the static choice function over a table of cases; the other two
 * build a catalog on the same kind of doubles and read back what it shows, saves and signals.
 * Signals from a device change are counted straight after the setter, with no event loop turn
 * between. Time moves only when a test advances the manual clock.
 */
#include "capture/MicrophoneCatalog.h"
#include "platform/async/ManualClock.h"
#include "platform/audio/MemoryAudioDevices.h"
#include "platform/defaults/MemoryDefaults.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

const AudioInputDevice usb{QStringLiteral("usb"), QStringLiteral("USB Mic"), true};
const AudioInputDevice builtin{QStringLiteral("builtin"), QStringLiteral("Built-in Microphone"), true};
const AudioInputDevice headset{QStringLiteral("headset"), QStringLiteral("Headset"), true};

} // namespace

TEST(MicrophoneCatalogTest, PreferredDeviceFollowsChoiceThenDefaultThenOrder) {
    // The headset stays in the input list and only its connected flag is cleared, so this case
    // shows that the flag is tested and not just whether the id is listed.
    AudioInputDevice unpluggedHeadset = headset;
    unpluggedHeadset.isConnected = false;
    struct Case {
        const char *name;
        QList<AudioInputDevice> inputs;
        QString defaultId;
        std::optional<QString> stored;
        std::optional<QString> exclude;
        std::optional<QString> expected;
    };
    const std::vector<Case> cases = {
        {"no choice: the default", {usb, builtin}, "builtin", std::nullopt, std::nullopt, "builtin"},
        {"no choice, no default: the first", {usb, builtin}, "", std::nullopt, std::nullopt, "usb"},
        {"nothing at all", {}, "", std::nullopt, std::nullopt, std::nullopt},
        {"a connected choice wins", {usb, builtin, headset}, "builtin", "headset", std::nullopt, "headset"},
        {"an unplugged choice is skipped",
         {usb, builtin, unpluggedHeadset},
         "builtin",
         "headset",
         std::nullopt,
         "builtin"},
        {"excluding the choice", {usb, builtin, headset}, "builtin", "headset", "headset", "builtin"},
        {"excluding the default", {usb, builtin}, "builtin", std::nullopt, "builtin", "usb"},
        {"only the excluded one left", {builtin}, "builtin", std::nullopt, "builtin", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MemoryAudioDevices devices;
        devices.setInputs(c.inputs);
        devices.setDefaultInput(c.defaultId);
        MemoryDefaults defaults;
        if (c.stored) {
            defaults.set(MicrophoneCatalog::selectionKey, *c.stored);
        }
        const auto chosen = MicrophoneCatalog::preferredDevice(devices, defaults, c.exclude);
        // Only ids are compared. The conversion gives both arms one type, so "no device" becomes
        // an empty optional that can equal an empty expectation.
        EXPECT_EQ(chosen ? std::optional<QString>(chosen->id) : std::nullopt, c.expected);
        // With the headset stored but unplugged the answer is builtin, yet the stored id must
        // still read headset, so that the choice counts again once it is connected.
        if (c.stored) {
            EXPECT_EQ(defaults.string(MicrophoneCatalog::selectionKey), c.stored); // never cleared
        }
    }
}

TEST(MicrophoneCatalogTest, SelectionIsStoredAndShownOnlyWhenAvailable) {
    MemoryAudioDevices devices;
    devices.setInputs({usb, builtin});
    devices.setDefaultInput(QStringLiteral("builtin"));
    MemoryDefaults defaults;
    defaults.set(MicrophoneCatalog::selectionKey, QStringLiteral("headset"));
    ManualClock clock;
    MicrophoneCatalog catalog(devices, defaults, clock);

    EXPECT_EQ(catalog.selectedID(), QStringLiteral("headset"));
    EXPECT_FALSE(catalog.availableSelectedID()); // not plugged in: shown as automatic
    EXPECT_EQ(catalog.automaticName(), QStringLiteral("Built-in Microphone"));
    EXPECT_EQ(catalog.options(),
              (QList<MicrophoneOption>{{"usb", "USB Mic"}, {"builtin", "Built-in Microphone"}}));

    catalog.setSelectedID(QStringLiteral("usb"));
    EXPECT_EQ(defaults.string(MicrophoneCatalog::selectionKey), QStringLiteral("usb"));
    EXPECT_EQ(catalog.availableSelectedID(), QStringLiteral("usb"));
    catalog.setSelectedID(std::nullopt); // automatic
    EXPECT_FALSE(defaults.contains(MicrophoneCatalog::selectionKey));
}

TEST(MicrophoneCatalogTest, RefreshNotifiesOnlyRealChangesAndRechecksAfterEachDeviceChange) {
    MemoryAudioDevices devices;
    devices.setInputs({usb});
    MemoryDefaults defaults;
    ManualClock clock;
    MicrophoneCatalog catalog(devices, defaults, clock);
    // The spies attach after construction, so only what the catalog signals from here on is
    // counted.
    QSignalSpy options(&catalog, &MicrophoneCatalog::optionsChanged);
    QSignalSpy automatic(&catalog, &MicrophoneCatalog::automaticNameChanged);

    catalog.refresh();
    catalog.refresh();
    EXPECT_EQ(options.count(), 0);
    EXPECT_EQ(automatic.count(), 0);

    // A device arrives: at once, and looked at again 0.3 s and 1.0 s later.
    devices.setInputs({usb, builtin});
    EXPECT_EQ(options.count(), 1);
    // Only the first wait has been asked for so far. The second is requested when the first look
    // is done, as the remaining 700 ms (1000 - 300).
    EXPECT_EQ(clock.requestedSleeps(), (QList<std::chrono::milliseconds>{std::chrono::milliseconds(300)}));

    // A second change within that second replaces the pending re-check.
    clock.advance(std::chrono::milliseconds(200));
    devices.setDefaultInput(QStringLiteral("builtin"));
    // With no default set the automatic name was that of the first input, USB Mic; the new default
    // makes it Built-in Microphone. The list itself is unchanged, so the options count stays at 1.
    EXPECT_EQ(automatic.count(), 1);
    EXPECT_EQ(clock.requestedSleeps().size(), 2);

    // The server's list moves on without a signal; the re-checks pick it up.
    devices.blockSignals(true);
    devices.setInputs({usb, builtin, headset});
    devices.blockSignals(false);
    // The replacement wait began at 200 ms, so its first look falls at 500 ms and finds the
    // headset. Had the old wait survived, it would have ended at 300 ms and requested a sleep of
    // its own, which the final count of 3 would expose.
    clock.advance(std::chrono::milliseconds(300));
    EXPECT_EQ(options.count(), 2);
    EXPECT_EQ(clock.requestedSleeps().last(), std::chrono::milliseconds(700));
    devices.blockSignals(true);
    devices.setInputs({usb});
    devices.blockSignals(false);
    clock.advance(std::chrono::milliseconds(700));
    EXPECT_EQ(options.count(), 3);
    EXPECT_EQ(clock.requestedSleeps().size(), 3); // nothing more after the second look
}
