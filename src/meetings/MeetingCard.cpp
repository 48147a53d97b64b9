/*
 * Prepares one form of a meeting prompt for its QML view and carries the user's choices back.
 * formsOf() picks the forms for a kind of card and sourceOf() the QML file for a form; the card
 * then supplies texts, colours, buttons and a size measured once in the constructor. Changes of
 * the countdown and of the recorder's duration are passed on as the card's own signals. Button
 * presses end in press(), which runs the matching callback of the prompt.
 */
#include "meetings/MeetingCard.h"

#include "capture/MicrophoneRecorder.h"
#include "capture/RecordingSession.h"
#include "meetings/DesktopAppIcons.h"
#include "meetings/MeetingCountdown.h"
#include "meetings/MeetingOptionsMenu.h"
#include "platform/windows/FloatingWindow.h"
#include "recording_ui/RecordingDurationText.h"
#include "services/L10n.h"

#include <QFont>
#include <QFontMetricsF>
#include <QMetaEnum>
#include <QVariantMap>
#include <algorithm>
#include <cmath>

namespace {

using Form = MeetingCard::Form;

QString meetingText(const char *key, const char *english) {
    return L10n::text(key, english);
}

// These forms use the prompt's detectedActions. In press() the others, flash cards included, are
// directed to endedActions.
bool isDetected(Form form) {
    return form == Form::PillDetected || form == Form::NotchDetected || form == Form::NotchPeek;
}

// Defined by exclusion: the peek and the flash cards count as notch forms, and so would a new form
// unless it is added here.
bool isNotch(Form form) {
    return form != Form::PillDetected && form != Form::PillEnded;
}

// The size is in pixels rather than points, so measured text can be added directly to the pixel
// paddings in fittingSize().
QFont cardFont(int pixelSize, QFont::Weight weight) {
    QFont font;
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

// One line of text as the views lay it out: its advance, rounded up.
double textWidth(const QString &text, const QFont &font) {
    // The extra pixel is added after rounding: an advance of 80.2 gives 82.
    return std::ceil(QFontMetricsF(font).horizontalAdvance(text)) + 1;
}

double textHeight(const QFont &font) {
    return std::ceil(QFontMetricsF(font).height());
}

QString buttonText(MeetingCard::Button button) {
    switch (button) {
    case MeetingCard::Button::Start:
        break;
    case MeetingCard::Button::NotNow:
        return meetingText("mac.meeting.prompt.notNow", "Not now");
    case MeetingCard::Button::Finish:
        return meetingText("mac.meeting.prompt.finishAndSave", "Finish and save");
    case MeetingCard::Button::Keep:
        return meetingText("mac.meeting.prompt.keepRecording", "Keep recording");
    }
    // Start leaves the switch and ends here, as would a value outside the enum, so every path
    // returns a text.
    return meetingText("mac.meeting.prompt.start", "Start recording");
}

} // namespace

// Components are fractions of 1; this one is about 52, 211, 153 on the 0 to 255 scale.
const QColor MeetingCard::meetingPromptGreen = QColor::fromRgbF(0.204f, 0.827f, 0.6f);
const QColor MeetingCard::meetingPromptRed = QColor::fromRgbF(1.f, 0.353f, 0.322f);
const QColor MeetingCard::systemGreen = QColor::fromRgbF(0.204f, 0.78f, 0.349f);

MeetingCard::MeetingCard(Form form, const MeetingPrompt &prompt, QObject *parent)
    : QObject(parent), m_form(form), m_prompt(prompt) {
    // showOptions() calls the menu through this function object, so it can be swapped for another,
    // and does nothing when it is empty.
    openOptions = [](const MeetingApp &meeting, const MeetingDetectedActions &actions) {
        MeetingOptionsMenu::popUp(meeting, actions);
    };
    // For a browser meeting the key is the browser's, so the card shows the browser's icon and not
    // one for the service.
    if (m_prompt.meeting &&
        (form == Form::PillDetected || form == Form::NotchDetected || form == Form::NotchPeek)) {
        m_iconName = DesktopAppIcons::iconName(m_prompt.meeting->key);
    }
    if (m_prompt.countdown) {
        connect(m_prompt.countdown, &MeetingCountdown::remainingChanged, this,
                &MeetingCard::remainingChanged);
    }
    // The subtitle of an ended meeting contains the recording's length, so a new duration means a
    // new subtitle.
    if (m_prompt.recording && m_prompt.recording->recorder()) {
        connect(m_prompt.recording->recorder(), &MicrophoneRecorder::durationChanged, this,
                &MeetingCard::subtitleChanged);
    }
    // Must come after m_prompt is set, because subtitle() reads it. A later change of the subtitle
    // does not measure again, which is why PillEnded reserves room in advance.
    m_size = fittingSize(form, subtitle());
}

MeetingCard::~MeetingCard() = default;

// With the default formats, Google Meet in Chrome gives "Google Meet in Chrome · now" and the Zoom
// application gives "Zoom · now".
QString MeetingCard::detectedSubtitle(const MeetingApp &meeting) {
    const QString base =
        meeting.browser
            ? L10n::formatWithDefault(QStringLiteral("mac.meeting.prompt.inBrowser"),
                                      QStringLiteral("%1$@ in %2$@"), meeting.name, *meeting.browser)
            : meeting.name;
    return L10n::formatWithDefault(QStringLiteral("mac.meeting.prompt.now"), QStringLiteral("%@ \u00B7 now"),
                                   base);
}

QString MeetingCard::recordingText(double seconds) {
    return L10n::formatWithDefault(QStringLiteral("mac.meeting.prompt.recordingDuration"),
                                   QStringLiteral("Recording \u00B7 %@"), recordingDurationText(seconds));
}

// Google Meet in Chrome gives "Chrome", because a browser meeting's key stands for the whole
// browser and not for the service.
QString MeetingCard::ignoredName(const MeetingApp &meeting) {
    return meeting.browser.value_or(meeting.name);
}

qreal MeetingCard::barWidth(Form form, qreal cardWidth, double remaining) {
    // std::clamp would let NaN through, so a value that is not finite is turned into 0 first.
    const double fraction = std::isfinite(remaining) ? std::clamp(remaining, 0.0, 1.0) : 0.0;
    switch (form) {
    case Form::PillEnded:
        // The 32 is the 16 of barLeft() on both sides. A card 352 wide with half the time left
        // gets (352 - 32) * 0.5 = 160; one narrower than 32 gets 0 instead of a negative width.
        return std::max(cardWidth - 32, 0.0) * fraction;
    case Form::NotchDetected:
    case Form::NotchEnded:
        return kNotchBar * fraction;
    default:
        return 0;
    }
}

// The order carries meaning: buttons() makes the first button of a notch form the primary one.
// Forms without an entry have no buttons.
QList<MeetingCard::Button> MeetingCard::buttonOrder(Form form) {
    switch (form) {
    case Form::PillDetected:
        return {Button::Start};
    case Form::PillEnded:
        return {Button::Keep, Button::Finish};
    case Form::NotchDetected:
        return {Button::Start, Button::NotNow};
    case Form::NotchEnded:
        return {Button::Finish, Button::Keep};
    default:
        return {};
    }
}

// Pill forms are as wide as their content, added up from left to right in the returned size. Notch
// forms have a fixed width and a measured height, and the peek and flash forms are constants.
QSizeF MeetingCard::fittingSize(Form form, const QString &subtitle) {
    const QFont title = cardFont(13, QFont::DemiBold);
    const QFont small = cardFont(11, QFont::Normal);
    const QFont button = cardFont(12, QFont::Medium);
    switch (form) {
    case Form::PillDetected: {
        // The wider of the two lines decides; the subtitle's line has 6 + 5 extra pixels besides
        // its text.
        const double text =
            std::max(textWidth(meetingText("mac.meeting.prompt.detected", "Meeting detected"), title),
                     6 + 5 + textWidth(subtitle, small));
        const double split = 12 + 16 + 7 + textWidth(buttonText(Button::Start), button) + 12 + 0.5 + 30;
        // The text height counts only above 30: lines of 16 and 14 give 16 + 2 + 14 = 32 and a
        // card height of 52, while smaller ones give 50.
        const double height = std::max({28.0, textHeight(title) + 2 + textHeight(small), 30.0});
        return {14 + 28 + 12 + text + 20 + 12 + split + 10, 10 + height + 10};
    }
    case Form::PillEnded: {
        // The length grows while the card is up: room for an hour-long one.
        const QString widest =
            std::max(subtitle, recordingText(3600),
                     [](const QString &a, const QString &b) { return a.size() < b.size(); });
        const double text =
            std::max(textWidth(meetingText("mac.meeting.prompt.ended", "Meeting ended"), title),
                     textWidth(widest, small));
        const double keep = 12 + textWidth(buttonText(Button::Keep), button) + 12;
        const double finish = 12 + textWidth(buttonText(Button::Finish), button) + 12;
        const double height = std::max({28.0, textHeight(title) + 2 + textHeight(small), 30.0});
        return {14 + 28 + 12 + text + 20 + 12 + keep + 12 + finish + 10, 10 + height + 10};
    }
    case Form::NotchDetected:
    case Form::NotchEnded: {
        // Lines of 16 and 15 give a head of 33 and a total height of 14 + 33 + 14 + 30 + 18 = 109;
        // the lower limit of 30 gives 106.
        const double head = std::max(30.0, textHeight(cardFont(13, QFont::Medium)) + 2 +
                                               textHeight(cardFont(12, QFont::Normal)));
        return {kNotchWidth, 14 + head + 14 + 30 + 18};
    }
    case Form::NotchPeek:
        return kPeekSize;
    case Form::RecordingStarted:
    case Form::Saved:
        break;
    }
    return kFlashSize;
}

// The pill and the peek are optional, but a notch form is there for every card. Only a detected
// meeting has all three, and it is also the result for a value outside the enum.
MeetingCard::Forms MeetingCard::formsOf(MeetingPrompt::Card card) {
    switch (card) {
    case MeetingPrompt::Card::detected:
        break;
    case MeetingPrompt::Card::ended:
        return {Form::PillEnded, Form::NotchEnded, std::nullopt};
    case MeetingPrompt::Card::saved:
        return {std::nullopt, Form::Saved, std::nullopt};
    case MeetingPrompt::Card::recordingStarted:
        return {std::nullopt, Form::RecordingStarted, std::nullopt};
    }
    return {Form::PillDetected, Form::NotchDetected, Form::NotchPeek};
}

QUrl MeetingCard::sourceOf(Form form) {
    static const QString base = QStringLiteral("qrc:/Corvane/Meetings/qml/");
    switch (form) {
    case Form::PillDetected:
        return QUrl(base + QStringLiteral("MeetingDetectedPrompt.qml"));
    case Form::PillEnded:
        return QUrl(base + QStringLiteral("MeetingEndedPrompt.qml"));
    case Form::NotchDetected:
        return QUrl(base + QStringLiteral("NotchMeetingDetected.qml"));
    case Form::NotchEnded:
        return QUrl(base + QStringLiteral("NotchMeetingEnded.qml"));
    case Form::NotchPeek:
        return QUrl(base + QStringLiteral("NotchMeetingPeek.qml"));
    case Form::RecordingStarted:
        return QUrl(base + QStringLiteral("NotchRecordingStarted.qml"));
    case Form::Saved:
        break;
    }
    return QUrl(base + QStringLiteral("NotchMeetingSaved.qml"));
}

QString MeetingCard::title() const {
    switch (m_form) {
    case Form::PillEnded:
    case Form::NotchEnded:
        return meetingText("mac.meeting.prompt.ended", "Meeting ended");
    case Form::RecordingStarted:
        return recordingText(duration());
    case Form::Saved:
        return meetingText("mac.meeting.prompt.saved", "Saved");
    default:
        return meetingText("mac.meeting.prompt.detected", "Meeting detected");
    }
}

double MeetingCard::duration() const {
    // A missing recording or recorder counts as a duration of 0, so the texts built from it still
    // work.
    const MicrophoneRecorder *recorder = m_prompt.recording ? m_prompt.recording->recorder() : nullptr;
    return recorder ? recorder->duration() : 0;
}

QString MeetingCard::subtitle() const {
    if (isDetected(m_form)) {
        return m_prompt.meeting ? detectedSubtitle(*m_prompt.meeting) : QString();
    }
    if (m_form == Form::Saved) {
        return {};
    }
    // Left here are the two ended forms and RecordingStarted, all of which show the recording's
    // length.
    return recordingText(duration());
}

QColor MeetingCard::dotColor() const {
    switch (m_form) {
    case Form::PillDetected:
        return systemGreen;
    case Form::NotchEnded:
    case Form::RecordingStarted:
        return meetingPromptRed;
    default:
        return meetingPromptGreen;
    }
}

QColor MeetingCard::tileColor() const {
    // The notch is black in both appearances: its tile keeps the dark accent.
    return QColor::fromRgbF(0.231f, 0.51f, 0.965f);
}

QVariantList MeetingCard::buttons() const {
    QVariantList out;
    const QList<Button> order = buttonOrder(m_form);
    for (qsizetype i = 0; i < order.size(); ++i) {
        const Button button = order.at(i);
        // The notch's first button is the prominent one; in the pill the finish button is.
        const bool primary = isNotch(m_form) ? i == 0 : button == Button::Finish || button == Button::Start;
        // This is the enumerator's own name, such as "NotNow", so renaming an enumerator changes
        // what the view receives. The lookup needs Button to be registered with Qt's meta-object
        // system.
        const QString name = QString::fromLatin1(QMetaEnum::fromType<Button>().valueToKey(int(button)));
        out.append(QVariantMap{{QStringLiteral("button"), int(button)},
                               {QStringLiteral("name"), name},
                               {QStringLiteral("text"), buttonText(button)},
                               {QStringLiteral("primary"), primary}});
    }
    return out;
}

// These are the same forms for which barWidth() can return more than 0; a form that gains a bar
// has to be added in both places.
bool MeetingCard::hasCountdown() const {
    return m_form == Form::PillEnded || m_form == Form::NotchDetected || m_form == Form::NotchEnded;
}

double MeetingCard::remaining() const {
    // Without a countdown the fraction is 0, which barWidth() turns into an empty bar.
    return m_prompt.countdown ? m_prompt.countdown->remaining() : 0;
}

qreal MeetingCard::barLeft() const {
    return isNotch(m_form) ? 30 : 16;
}

void MeetingCard::setReduceMotion(bool reduce) {
    if (m_reduceMotion != reduce) {
        m_reduceMotion = reduce;
        Q_EMIT reduceMotionChanged();
    }
}

QString MeetingCard::startText() const {
    return buttonText(Button::Start);
}

QString MeetingCard::moreOptionsText() const {
    return meetingText("mac.meeting.prompt.moreOptions", "More options");
}

QString MeetingCard::dismissText() const {
    return meetingText("mac.meeting.prompt.dismiss", "Dismiss");
}

QString MeetingCard::hint() const {
    if (m_form == Form::PillEnded || m_form == Form::NotchEnded) {
        // The two minutes are part of the text, so a change of the countdown's length does not
        // reach this hint or its translations.
        return meetingText(
            "mac.meeting.prompt.autoSaveHint",
            "If you don\u2019t answer, Corvane finishes and saves the recording in 2 minutes.");
    }
    return {};
}

QString MeetingCard::dragHelp() const {
    return meetingText("mac.dictation.pill.dragHelp", "Drag to move dictation pill");
}

void MeetingCard::start() {
    press(Button::Start);
}

// Works for every detected form, including PillDetected, whose buttonOrder() has no NotNow button.
void MeetingCard::dismiss() {
    press(Button::NotNow);
}

void MeetingCard::showOptions() {
    if (!isDetected(m_form) || !m_prompt.meeting || !openOptions) {
        return;
    }
    openOptions(*m_prompt.meeting, m_prompt.detectedActions);
}

void MeetingCard::press(Button button) {
    // The callback may replace the prompt and with it this card: run a copy.
    std::function<void()> action;
    // A button that does not belong to the kind of card leaves the action empty, and the press is
    // ignored. So is one whose callback was never set.
    switch (button) {
    case Button::Start:
        action = isDetected(m_form) ? m_prompt.detectedActions.start : nullptr;
        break;
    case Button::NotNow:
        action = isDetected(m_form) ? m_prompt.detectedActions.dismiss : nullptr;
        break;
    case Button::Finish:
        action = isDetected(m_form) ? nullptr : m_prompt.endedActions.finish;
        break;
    case Button::Keep:
        action = isDetected(m_form) ? nullptr : m_prompt.endedActions.keep;
        break;
    }
    if (action) {
        // The card may be gone when this returns, so no member may be used after it.
        action();
    }
}

void MeetingCard::startMove(QObject *window) {
    // The cast gives null for a null pointer or another kind of window, and the request is then
    // ignored.
    if (auto *floating = qobject_cast<FloatingWindow *>(window)) {
        floating->startUserMove();
    }
}
