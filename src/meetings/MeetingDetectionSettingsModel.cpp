/*
 * Backs the meeting detection section of the settings window by turning the state of
 * MeetingDetection into texts, flags and rows. Writes go straight to the detection object, whose
 * signals come back through rebuild() and reach the view as changed(). The one cached state is
 * whether browser window titles can be read, asked at construction and on each rebuild. The
 * detection object is held by a QPointer, so once it is gone the state getters report off or
 * empty.
 */
#include "meetings/MeetingDetectionSettingsModel.h"

#include "meetings/MeetingDetection.h"
#include "platform/windows/EwmhWindowTitles.h"
#include "services/L10n.h"

namespace {

QString paneText(const char *key, const char *english) {
    return L10n::text(key, english);
}

} // namespace

// m_locale is read from m_deps, not from the moved-from deps, and relies on m_deps being declared
// first.
MeetingDetectionSettingsModel::MeetingDetectionSettingsModel(MeetingDetection &detection, Dependencies deps,
                                                             QObject *parent)
    : QObject(parent), m_detection(&detection), m_deps(std::move(deps)), m_locale(m_deps.locale) {
    if (!m_deps.browserTitlesReadable) {
        m_deps.browserTitlesReadable = [] {
            return EwmhWindowTitles().isTrusted();
        };
    }
    for (auto signal : {&MeetingDetection::enabledChanged, &MeetingDetection::ignoredAppsChanged,
                        &MeetingDetection::snoozedUntilChanged}) {
        connect(&detection, signal, this, &MeetingDetectionSettingsModel::rebuild);
    }
    // Set directly, not through rebuild(), so construction emits no changed().
    m_titlesReadable = m_deps.browserTitlesReadable();
}

void MeetingDetectionSettingsModel::rebuild() {
    m_titlesReadable = m_deps.browserTitlesReadable();
    Q_EMIT changed();
}

// The property is CONSTANT, so bindings don't reread these texts when changed() fires.
QVariantMap MeetingDetectionSettingsModel::texts() const {
    return {
        {QStringLiteral("header"), paneText("mac.settings.meetings.header", "Meeting Detection")},
        {QStringLiteral("toggle"), paneText("mac.settings.meetings.toggle", "Offer to record meetings")},
        {QStringLiteral("caption"),
         paneText("mac.settings.meetings.caption",
              "When Zoom, Teams, Slack, Discord or another call app starts using your microphone, Corvane asks "
              "whether to record. Nothing is recorded until you choose Start recording.")},
        {QStringLiteral("browserHint"),
         paneText("mac.settings.meetings.browserHint",
              "Meetings in your browser, like Google Meet, are recognised by their window titles, which an X11 "
              "session lets Corvane read.")},
        {QStringLiteral("checkAgain"), paneText("mac.dictation.settings.checkAgain", "Check again")},
        {QStringLiteral("resume"), paneText("mac.settings.meetings.resume", "Resume")},
        {QStringLiteral("detectAgain"), paneText("mac.settings.meetings.detectAgain", "Detect again")},
    };
}

bool MeetingDetectionSettingsModel::enabled() const {
    return m_detection && m_detection->enabled();
}

void MeetingDetectionSettingsModel::setEnabled(bool enabled) {
    // MeetingDetection::setEnabled() stores the switch and starts or stops watching even for an
    // unchanged value, so a write that changes nothing is dropped here.
    if (m_detection && m_detection->enabled() != enabled) {
        m_detection->setEnabled(enabled);
    }
}

bool MeetingDetectionSettingsModel::browserHintVisible() const {
    return enabled() && !m_titlesReadable;
}

bool MeetingDetectionSettingsModel::snoozeVisible() const {
    // enabled() is false once the detection object is gone, so the pointer is only followed while
    // it is valid.
    return enabled() && m_detection->snoozedUntil().has_value();
}

QString MeetingDetectionSettingsModel::snoozeText() const {
    if (!snoozeVisible()) {
        return QString();
    }
    // The stored end is converted to local time first: 13:30 UTC reads as 14:30 in a UTC+1 zone.
    const QString time = m_locale.value_or(L10n::displayLocale()).toString(m_detection->snoozedUntil()->toLocalTime().time(), QLocale::ShortFormat);
    return L10n::formatText(paneText("mac.settings.meetings.snoozedUntil", "Snoozed until %@"), {time});
}

QVariantList MeetingDetectionSettingsModel::ignoredRows() const {
    QVariantList rows;
    if (!enabled()) {
        return rows;
    }
    const QString pattern = paneText("mac.settings.meetings.ignored", "Not detected in %@");
    for (const MeetingDetection::IgnoredApp &app : m_detection->ignoredApps()) {
        rows.append(QVariantMap{{QStringLiteral("key"), app.key},
                                {QStringLiteral("title"), L10n::formatText(pattern, {app.name})}});
    }
    return rows;
}

void MeetingDetectionSettingsModel::resume() {
    if (m_detection) {
        m_detection->resumeFromSnooze();
    }
}

void MeetingDetectionSettingsModel::detectAgain(const QString &key) {
    if (m_detection) {
        m_detection->stopIgnoring(key);
    }
}

// None of the connected signals reports a change in title access, so this asks again on request.
void MeetingDetectionSettingsModel::checkAgain() {
    rebuild();
}
