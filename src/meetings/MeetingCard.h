#pragma once

#include "meetings/MeetingApp.h"
#include "meetings/MeetingPrompt.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QSizeF>
#include <QUrl>
#include <QVariantList>
#include <functional>

class MeetingCountdown;
class RecordingSession;

// What one form of a meeting prompt shows (the pill's detected or ended card,
// the notch's detected or ended card, the notch's peek, or a notch flash
// card) and what its controls call: texts, the application icon, the status
// dot, the order of the buttons, the countdown bar's length and the card's
// size. Each control calls exactly one of the prompt's callbacks; none calls
// timeout, which is the countdown's. Main thread only.
class MeetingCard : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made for each meeting prompt by MeetingCards")

    Q_PROPERTY(Form form READ form CONSTANT)
    Q_PROPERTY(QUrl source READ source CONSTANT)
    Q_PROPERTY(QSizeF size READ size CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY subtitleChanged)
    Q_PROPERTY(QString iconName READ iconName CONSTANT)
    Q_PROPERTY(bool hasAppIcon READ hasAppIcon CONSTANT)
    Q_PROPERTY(QColor dotColor READ dotColor CONSTANT)
    Q_PROPERTY(QColor tileColor READ tileColor CONSTANT)
    Q_PROPERTY(QVariantList buttons READ buttons CONSTANT)
    Q_PROPERTY(bool hasCountdown READ hasCountdown CONSTANT)
    Q_PROPERTY(double remaining READ remaining NOTIFY remainingChanged)
    Q_PROPERTY(qreal barWidth READ barWidth NOTIFY remainingChanged)
    Q_PROPERTY(qreal barLeft READ barLeft CONSTANT)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged)
    Q_PROPERTY(QString startText READ startText CONSTANT)
    Q_PROPERTY(QString moreOptionsText READ moreOptionsText CONSTANT)
    Q_PROPERTY(QString dismissText READ dismissText CONSTANT)
    Q_PROPERTY(QString hint READ hint CONSTANT)
    Q_PROPERTY(QString dragHelp READ dragHelp CONSTANT)

public:
    enum class Form {
        PillDetected,     // "Meeting detected" in the pill
        PillEnded,        // "Meeting ended" in the pill
        NotchDetected,    // "Meeting detected" in the notch, with a countdown bar
        NotchEnded,       // "Meeting ended" in the notch, with a countdown bar
        NotchPeek,        // the collapsed strip of a detected meeting
        RecordingStarted, // flash: "Recording · 00:03"
        Saved,            // flash: "Saved"
    };
    Q_ENUM(Form)

    // The buttons of a card's button row.
    enum class Button { Start, NotNow, Finish, Keep };
    Q_ENUM(Button)

    // The forms of a prompt's card: in the pill (none for notch-only cards),
    // in the notch, and collapsed while the notch peeks (detected meetings).
    struct Forms {
        std::optional<Form> pill;
        Form notch;
        std::optional<Form> peek;
    };
    static Forms formsOf(MeetingPrompt::Card card);

    static constexpr qreal kNotchWidth = 370;
    static constexpr qreal kNotchBar = 310;
    static constexpr QSizeF kPeekSize{250, 40};
    static constexpr QSizeF kFlashSize{290, 40};
    // The status dots and the notch's ended tile.
    static const QColor meetingPromptGreen;
    static const QColor meetingPromptRed;
    static const QColor systemGreen;

    MeetingCard(Form form, const MeetingPrompt &prompt, QObject *parent = nullptr);
    ~MeetingCard() override;

    // "Zoom · now", "Google Meet in Chrome · now".
    static QString detectedSubtitle(const MeetingApp &meeting);
    // "Recording · 01:15".
    static QString recordingText(double seconds);
    // The options menu's ignore entry names the browser of a browser meeting, else the app.
    static QString ignoredName(const MeetingApp &meeting);
    // The bar of the pill's ended card spans the card less 16 at each end;
    // the notch's is 310 long; both times the fraction left (0…1).
    static qreal barWidth(Form form, qreal cardWidth, double remaining);
    static QList<Button> buttonOrder(Form form);
    // The card's size at its content's ideal size (the notch cards are 370 wide).
    static QSizeF fittingSize(Form form, const QString &subtitle);
    static QUrl sourceOf(Form form);

    Form form() const { return m_form; }
    QUrl source() const { return sourceOf(m_form); }
    QSizeF size() const { return m_size; }
    QString title() const;
    QString subtitle() const;
    QString iconName() const { return m_iconName; }
    bool hasAppIcon() const { return !m_iconName.isEmpty(); }
    QColor dotColor() const;
    QColor tileColor() const;
    QVariantList buttons() const;
    bool hasCountdown() const;
    double remaining() const;
    qreal barWidth() const { return barWidth(m_form, m_size.width(), remaining()); }
    qreal barLeft() const;
    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduce);
    QString startText() const;
    QString moreOptionsText() const;
    QString dismissText() const;
    QString hint() const;
    QString dragHelp() const;
    const MeetingPrompt &prompt() const { return m_prompt; }

    // Pops up the options menu at the pointer; tests replace it.
    std::function<void(const MeetingApp &, const MeetingDetectedActions &)> openOptions;

    Q_INVOKABLE void start();
    Q_INVOKABLE void dismiss();
    Q_INVOKABLE void showOptions();
    Q_INVOKABLE void press(MeetingCard::Button button);
    // The card's drag area was pressed inside `window` (a floating window moves with it).
    Q_INVOKABLE void startMove(QObject *window);

Q_SIGNALS:
    void subtitleChanged();
    void remainingChanged();
    void reduceMotionChanged();

private:
    double duration() const;

    Form m_form;
    MeetingPrompt m_prompt;
    QString m_iconName;
    QSizeF m_size;
    bool m_reduceMotion = false;
};
