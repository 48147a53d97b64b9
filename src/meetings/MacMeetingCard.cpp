/*
 * Holds what one meeting card shows and passes its button presses to the prompt's callbacks.
 * formsOf() gives the forms a prompt's card can take and sourceOf() the view for each. The
 * constructor measures the card once, while texts and the countdown are read from the prompt's
 * recorder and countdown whenever they are asked for. Most choices depend on two tests of the
 * form, whether it belongs to the notch and whether it announces a detected meeting, so a new form
 * has to be placed in both.
 */
#include "meetings/MacMeetingCard.h"

#include "app/services/L10n.h"
#include "capture/MacMicrophoneRecorder.h"
#include "capture/MacRecordingSession.h"
#include "meetings/MacDesktopAppIcons.h"
#include "meetings/MacMeetingCountdown.h"
#include "meetings/MacMeetingOptionsMenu.h"
#include "platform/windows/FloatingWindow.h"
#include "recording_ui/RecordingDurationText.h"

#include <QFont>
#include <QFontMetricsF>
#include <QMetaEnum>
#include <QVariantMap>
#include <algorithm>
#include <cmath>

namespace {

using Form = MacMeetingCard::Form;

QString meetingText(const char *key, const char *english) {
    return L10n::text(key, english);
}

bool isDetected(Form form) {
    return form == Form::PillDetected || form == Form::NotchDetected || form == Form::NotchPeek;
}

bool isNotch(Form form) {
    // Notch forms are found by exclusion, so RecordingStarted and Saved count as notch forms too.
    return form != Form::PillDetected && form != Form::PillEnded;
}

QFont cardFont(int pixelSize, QFont::Weight weight) {
    QFont font;
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

// One line of text as the views lay it out: its advance, rounded up.
double textWidth(const QString &text, const QFont &font) {
    // The extra pixel is added even to a whole advance: 80.2 becomes 82 and 80 becomes 81.
    return std::ceil(QFontMetricsF(font).horizontalAdvance(text)) + 1;
}

double textHeight(const QFont &font) {
    return std::ceil(QFontMetricsF(font).height());
}

QString buttonText(MacMeetingCard::Button button) {
    switch (button) {
    case MacMeetingCard::Button::Start:
        // Start leaves the switch for the return below it, which also gives a value outside the
        // enum a text.
        break;
    case MacMeetingCard::Button::NotNow:
        return meetingText("mac.meeting.prompt.notNow", "Not now");
    case MacMeetingCard::Button::Finish:
        return meetingText("mac.meeting.prompt.finishAndSave", "Finish and save");
    case MacMeetingCard::Button::Keep:
        return meetingText("mac.meeting.prompt.keepRecording", "Keep recording");
    }
    return meetingText("mac.meeting.prompt.start", "Start recording");
}

} // namespace

const QColor MacMeetingCard::meetingPromptGreen = QColor::fromRgbF(0.204f, 0.827f, 0.6f);
const QColor MacMeetingCard::meetingPromptRed = QColor::fromRgbF(1.f, 0.353f, 0.322f);
const QColor MacMeetingCard::systemGreen = QColor::fromRgbF(0.204f, 0.78f, 0.349f);

MacMeetingCard::MacMeetingCard(Form form, const MacMeetingPrompt &prompt, QObject *parent)
    : QObject(parent), m_form(form), m_prompt(prompt) {
    // The menu is opened through a replaceable function; showOptions() does nothing when it is
    // empty.
    openOptions = [](const MacMeetingApp &meeting, const MacMeetingDetectedActions &actions) {
        MacMeetingOptionsMenu::popUp(meeting, actions);
    };
    // The icon is looked up once, here, and only for forms that announce a detected meeting.
    if (m_prompt.meeting &&
        (form == Form::PillDetected || form == Form::NotchDetected || form == Form::NotchPeek)) {
        m_iconName = MacDesktopAppIcons::iconName(m_prompt.meeting->key);
    }
    // The countdown's signal is passed straight on and nothing is stored, because remaining()
    // reads the countdown each time.
    if (m_prompt.countdown) {
        connect(m_prompt.countdown, &MacMeetingCountdown::remainingChanged, this,
                &MacMeetingCard::remainingChanged);
    }
    // The subtitle of a recording contains its length, so each change of duration is a change of
    // subtitle.
    if (m_prompt.recording && m_prompt.recording->recorder()) {
        connect(m_prompt.recording->recorder(), &MacMicrophoneRecorder::durationChanged, this,
                &MacMeetingCard::subtitleChanged);
    }
    // subtitle() reads the form and the prompt, which the initialiser list has already set. The
    // size comes from the subtitle as it is now, which is why fittingSize() reserves room for a
    // longer one.
    m_size = fittingSize(form, subtitle());
}

MacMeetingCard::~MacMeetingCard() = default;

QString MacMeetingCard::detectedSubtitle(const MacMeetingApp &meeting) {
    const QString base =
        meeting.browser
            ? L10n::formatWithDefault(QStringLiteral("mac.meeting.prompt.inBrowser"),
                                      QStringLiteral("%1$@ in %2$@"), meeting.name, *meeting.browser)
            : meeting.name;
    return L10n::formatWithDefault(QStringLiteral("mac.meeting.prompt.now"), QStringLiteral("%@ \u00B7 now"),
                                   base);
}

QString MacMeetingCard::recordingText(double seconds) {
    return L10n::formatWithDefault(QStringLiteral("mac.meeting.prompt.recordingDuration"),
                                   QStringLiteral("Recording \u00B7 %@"), recordingDurationText(seconds));
}

QString MacMeetingCard::ignoredName(const MacMeetingApp &meeting) {
    return meeting.browser.value_or(meeting.name);
}

qreal MacMeetingCard::barWidth(Form form, qreal cardWidth, double remaining) {
    // A value that isn't finite counts as no time left, even positive infinity; std::clamp alone
    // would let NaN through to the width.
    const double fraction = std::isfinite(remaining) ? std::clamp(remaining, 0.0, 1.0) : 0.0;
    switch (form) {
    case Form::PillEnded:
        // The 32 is barLeft()'s 16 on both sides: a card 332 wide with half the time left has a
        // bar of 150. A card narrower than 32 gets 0 instead of a negative width.
        return std::max(cardWidth - 32, 0.0) * fraction;
    case Form::NotchDetected:
    case Form::NotchEnded:
        return kNotchBar * fraction;
    default:
        return 0;
    }
}

// The order carries meaning: buttons() makes the first notch button the primary one, so NotchEnded
// has to begin with Finish, while PillEnded may end with it.
QList<MacMeetingCard::Button> MacMeetingCard::buttonOrder(Form form) {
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

QSizeF MacMeetingCard::fittingSize(Form form, const QString &subtitle) {
    const QFont title = cardFont(13, QFont::DemiBold);
    const QFont small = cardFont(11, QFont::Normal);
    const QFont button = cardFont(12, QFont::Medium);
    switch (form) {
    case Form::PillDetected: {
        // The wider line decides, after 11 is added to the subtitle: a title of 100 and a subtitle
        // of 95 give 106.
        const double text =
            std::max(textWidth(meetingText("mac.meeting.prompt.detected", "Meeting detected"), title),
                     6 + 5 + textWidth(subtitle, small));
        // The fixed parts add up to 77.5, so a label 90 wide makes this 167.5.
        const double split = 12 + 16 + 7 + textWidth(buttonText(Button::Start), button) + 12 + 0.5 + 30;
        const double height = std::max({28.0, textHeight(title) + 2 + textHeight(small), 30.0});
        // The fixed widths add up to 96: a text of 110 and a split of 167.5 make the card 373.5
        // wide.
        return {14 + 28 + 12 + text + 20 + 12 + split + 10, 10 + height + 10};
    }
    case Form::PillEnded: {
        // The length grows while the card is up: room for an hour-long one.
        const QString widest =
            std::max(subtitle, recordingText(3600),
                     [](const QString &a, const QString &b) { return a.size() < b.size(); });
        // The widest text was picked by its number of characters, not by measuring; on a tie the
        // current subtitle is kept.
        const double text =
            std::max(textWidth(meetingText("mac.meeting.prompt.ended", "Meeting ended"), title),
                     textWidth(widest, small));
        const double keep = 12 + textWidth(buttonText(Button::Keep), button) + 12;
        const double finish = 12 + textWidth(buttonText(Button::Finish), button) + 12;
        // The text column counts only once it is taller than 30: line heights of 16 and 14 give 32
        // and a card 52 high.
        const double height = std::max({28.0, textHeight(title) + 2 + textHeight(small), 30.0});
        return {14 + 28 + 12 + text + 20 + 12 + keep + 12 + finish + 10, 10 + height + 10};
    }
    case Form::NotchDetected:
    case Form::NotchEnded: {
        const double head = std::max(30.0, textHeight(cardFont(13, QFont::Medium)) + 2 +
                                               textHeight(cardFont(12, QFont::Normal)));
        // The width is fixed, so only the fonts' heights can change the size: a head of 36 gives a
        // height of 112.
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

// The three places are the pill, the open notch and the notch's peek, and nullopt means the card
// has no such form. Saved and recordingStarted appear in the notch only.
MacMeetingCard::Forms MacMeetingCard::formsOf(MacMeetingPrompt::Card card) {
    switch (card) {
    case MacMeetingPrompt::Card::detected:
        break;
    case MacMeetingPrompt::Card::ended:
        return {Form::PillEnded, Form::NotchEnded, std::nullopt};
    case MacMeetingPrompt::Card::saved:
        return {std::nullopt, Form::Saved, std::nullopt};
    case MacMeetingPrompt::Card::recordingStarted:
        return {std::nullopt, Form::RecordingStarted, std::nullopt};
    }
    return {Form::PillDetected, Form::NotchDetected, Form::NotchPeek};
}

QUrl MacMeetingCard::sourceOf(Form form) {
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

QString MacMeetingCard::title() const {
    switch (m_form) {
    case Form::PillEnded:
    case Form::NotchEnded:
        return meetingText("mac.meeting.prompt.ended", "Meeting ended");
    // The running length is the title here, and subtitle() returns the same text for this form.
    case Form::RecordingStarted:
        return recordingText(duration());
    case Form::Saved:
        return meetingText("mac.meeting.prompt.saved", "Saved");
    default:
        return meetingText("mac.meeting.prompt.detected", "Meeting detected");
    }
}

double MacMeetingCard::duration() const {
    // Either the recording or its recorder may be absent; the length is then 0, so the texts still
    // have a value to format.
    const MacMicrophoneRecorder *recorder = m_prompt.recording ? m_prompt.recording->recorder() : nullptr;
    return recorder ? recorder->duration() : 0;
}

QString MacMeetingCard::subtitle() const {
    if (isDetected(m_form)) {
        return m_prompt.meeting ? detectedSubtitle(*m_prompt.meeting) : QString();
    }
    if (m_form == Form::Saved) {
        return {};
    }
    // Reached by both ended forms and by RecordingStarted.
    return recordingText(duration());
}

QColor MacMeetingCard::dotColor() const {
    switch (m_form) {
    case Form::PillDetected:
        return systemGreen;
    case Form::NotchEnded:
    case Form::RecordingStarted:
        return meetingPromptRed;
    // PillEnded takes this green as well; among the ended forms only the notch's has the red dot.
    default:
        return meetingPromptGreen;
    }
}

QColor MacMeetingCard::tileColor() const {
    // The notch is black in both appearances: its tile keeps the dark accent.
    return QColor::fromRgbF(0.231f, 0.51f, 0.965f);
}

QVariantList MacMeetingCard::buttons() const {
    QVariantList out;
    const QList<Button> order = buttonOrder(m_form);
    for (qsizetype i = 0; i < order.size(); ++i) {
        const Button button = order.at(i);
        // The notch's first button is the prominent one; in the pill the finish button is.
        const bool primary = isNotch(m_form) ? i == 0 : button == Button::Finish || button == Button::Start;
        // The name is the enumerator's own, such as "Keep", and stays the same in every language,
        // unlike the text.
        const QString name = QString::fromLatin1(QMetaEnum::fromType<Button>().valueToKey(int(button)));
        out.append(QVariantMap{{QStringLiteral("button"), int(button)},
                               {QStringLiteral("name"), name},
                               {QStringLiteral("text"), buttonText(button)},
                               {QStringLiteral("primary"), primary}});
    }
    return out;
}

bool MacMeetingCard::hasCountdown() const {
    // These are the forms for which barWidth() can return more than 0, so the two have to change
    // together.
    return m_form == Form::PillEnded || m_form == Form::NotchDetected || m_form == Form::NotchEnded;
}

double MacMeetingCard::remaining() const {
    // Without a countdown the bar is empty.
    return m_prompt.countdown ? m_prompt.countdown->remaining() : 0;
}

qreal MacMeetingCard::barLeft() const {
    // A change to the pill's 16 also needs a change to the 32 that barWidth() subtracts.
    return isNotch(m_form) ? 30 : 16;
}

void MacMeetingCard::setReduceMotion(bool reduce) {
    if (m_reduceMotion != reduce) {
        m_reduceMotion = reduce;
        Q_EMIT reduceMotionChanged();
    }
}

QString MacMeetingCard::startText() const {
    return buttonText(Button::Start);
}

QString MacMeetingCard::moreOptionsText() const {
    return meetingText("mac.meeting.prompt.moreOptions", "More options");
}

QString MacMeetingCard::dismissText() const {
    return meetingText("mac.meeting.prompt.dismiss", "Dismiss");
}

QString MacMeetingCard::hint() const {
    // The two minutes are words in the text and not read from the countdown, so a change of the
    // waiting time needs a new text in each language.
    if (m_form == Form::PillEnded || m_form == Form::NotchEnded) {
        return meetingText(
            "mac.meeting.prompt.autoSaveHint",
            "If you don\u2019t answer, Corvane finishes and saves the recording in 2 minutes.");
    }
    return {};
}

QString MacMeetingCard::dragHelp() const {
    return meetingText("mac.dictation.pill.dragHelp", "Drag to move dictation pill");
}

void MacMeetingCard::start() {
    press(Button::Start);
}

void MacMeetingCard::dismiss() {
    // This works on PillDetected too, although buttonOrder() lists no NotNow button for it.
    press(Button::NotNow);
}

void MacMeetingCard::showOptions() {
    // The menu needs a meeting to act on, so the ended and flash forms ignore the call, as does a
    // detected form without a meeting.
    if (!isDetected(m_form) || !m_prompt.meeting || !openOptions) {
        return;
    }
    openOptions(*m_prompt.meeting, m_prompt.detectedActions);
}

void MacMeetingCard::press(Button button) {
    // The callback may replace the prompt and with it this card: run a copy.
    std::function<void()> action;
    // Start and NotNow act only on detected forms, Finish and Keep only on the others. A press
    // that doesn't fit the form, or one whose callback is unset, leaves the action empty and does
    // nothing.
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

void MacMeetingCard::startMove(QObject *window) {
    // A null object or another kind of window fails the cast, and the drag is ignored.
    if (auto *floating = qobject_cast<FloatingWindow *>(window)) {
        floating->startUserMove();
    }
}
