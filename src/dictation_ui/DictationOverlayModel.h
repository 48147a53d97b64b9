#pragma once

#include "dictation_ui/DictationOverlayState.h"
#include "dictation_ui/InkLine.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QSizeF>
#include <QVariant>
#include <functional>

// What the pill and the notch show, decided from the dictation session's
// state: which row, its texts, icons, colours and line modes, and the actions
// of their buttons. The views only lay out and bind. Main thread only.
class DictationOverlayModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the dictation overlays")

    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY changed)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY changed)
    Q_PROPERTY(bool hovering READ hovering NOTIFY changed)
    Q_PROPERTY(QColor accent READ accent NOTIFY changed)
    Q_PROPERTY(QColor warning READ warning NOTIFY changed)
    Q_PROPERTY(QColor success READ success NOTIFY changed)
    Q_PROPERTY(QList<float> levels READ levels NOTIFY levelsChanged)
    // Pill.
    Q_PROPERTY(PillContent pillContent READ pillContent NOTIFY changed)
    Q_PROPERTY(bool showsHint READ showsHint NOTIFY changed)
    Q_PROPERTY(bool live READ live NOTIFY changed)
    Q_PROPERTY(bool showsElapsed READ showsElapsed NOTIFY changed)
    Q_PROPERTY(QString elapsedText READ elapsedText NOTIFY changed)
    Q_PROPERTY(bool elapsedWarning READ elapsedWarning NOTIFY changed)
    Q_PROPERTY(InkLine::Mode inkMode READ inkMode NOTIFY changed)
    Q_PROPERTY(QSizeF pillInkSize READ pillInkSize NOTIFY changed)
    Q_PROPERTY(qreal pillRadius READ pillRadius NOTIFY changed)
    Q_PROPERTY(qreal pillPadding READ pillPadding NOTIFY changed)
    Q_PROPERTY(qreal levelTrailing READ levelTrailing NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(QString idleHint READ idleHint NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(QString messageSymbol READ messageSymbol NOTIFY changed)
    Q_PROPERTY(QColor messageColor READ messageColor NOTIFY changed)
    Q_PROPERTY(bool showsCopy READ showsCopy NOTIFY changed)
    Q_PROPERTY(bool showsRetry READ showsRetry NOTIFY changed)
    Q_PROPERTY(QString closeHelp READ closeHelp NOTIFY changed)
    Q_PROPERTY(QString lineLabel READ lineLabel NOTIFY changed)
    Q_PROPERTY(QVariant promptView READ promptView NOTIFY changed)
    // Notch.
    Q_PROPERTY(NotchContent notchContent READ notchContent NOTIFY changed)
    Q_PROPERTY(QString headline READ headline NOTIFY changed)
    Q_PROPERTY(QString keycap READ keycap NOTIFY changed)
    Q_PROPERTY(QSizeF notchInkSize READ notchInkSize NOTIFY changed)
    Q_PROPERTY(QColor notchInkColor READ notchInkColor NOTIFY changed)
    Q_PROPERTY(bool glowing READ glowing NOTIFY changed)
    Q_PROPERTY(QColor glowColor READ glowColor NOTIFY changed)
    Q_PROPERTY(bool glowBreathes READ glowBreathes NOTIFY changed)
    Q_PROPERTY(GlowStyle glowStyle READ glowStyle NOTIFY changed)
    // The level glow's halo: spread, blur and opacity follow the microphone.
    Q_PROPERTY(qreal glowSpread READ glowSpread NOTIFY levelsChanged)
    Q_PROPERTY(qreal glowBlur READ glowBlur NOTIFY levelsChanged)
    Q_PROPERTY(qreal glowOpacity READ glowOpacity NOTIFY levelsChanged)
    // Changes once per phase and per new prompt: a flash plays once per value.
    Q_PROPERTY(QString flashKey READ flashKey NOTIFY changed)
    Q_PROPERTY(QString escapeKeycap READ escapeKeycap CONSTANT)
    // The icon of the application the text was pasted in; empty without one.
    Q_PROPERTY(QString targetIcon READ targetIcon NOTIFY changed)
    Q_PROPERTY(QVariant notchView READ notchView NOTIFY changed)
    Q_PROPERTY(bool notchVisible READ notchVisible NOTIFY changed)
    Q_PROPERTY(QColor notchFill READ notchFill CONSTANT)
    Q_PROPERTY(QSizeF notchShape READ notchShape NOTIFY notchShapeChanged)
    Q_PROPERTY(qreal notchRadius READ notchRadius NOTIFY notchShapeChanged)
    Q_PROPERTY(qreal housingHeight READ housingHeight NOTIFY notchShapeChanged)
    Q_PROPERTY(QString cardSymbol READ cardSymbol NOTIFY changed)
    Q_PROPERTY(QColor cardColor READ cardColor NOTIFY changed)
    Q_PROPERTY(QString cardPrimaryText READ cardPrimaryText NOTIFY changed)
    Q_PROPERTY(QString cardSecondaryText READ cardSecondaryText NOTIFY changed)
    // Fixed texts (read again after a language change).
    Q_PROPERTY(QString accessibleName READ accessibleName NOTIFY changed)
    Q_PROPERTY(QString dragHelp READ dragHelp NOTIFY changed)
    Q_PROPERTY(QString copyHelp READ copyHelp NOTIFY changed)
    Q_PROPERTY(QString retryHelp READ retryHelp NOTIFY changed)
    Q_PROPERTY(QString discardHelp READ discardHelp NOTIFY changed)
    Q_PROPERTY(QString holdToDictate READ holdToDictate NOTIFY changed)
    Q_PROPERTY(QString transcribing READ transcribing NOTIFY changed)

public:
    enum class PillContent { Idle, Level, Message, Prompt };
    Q_ENUM(PillContent)
    enum class NotchContent { Bare, IdleHint, Live, Processing, Result, Card, NotchPrompt, Activity };
    Q_ENUM(NotchContent)
    // None; Level follows the microphone; Flash shines once and fades; Breathe pulses.
    enum class GlowStyle { None, Level, Flash, Breathe };
    Q_ENUM(GlowStyle)

    // The glow's strength for a level history: the newest level mapped from
    // 0.06…0.61 onto 0…1 (0 for none or not a number); 0.5 with reduced motion.
    static qreal glowStrength(const QList<float> &levels, bool reduceMotion);

    explicit DictationOverlayModel(QObject *parent = nullptr);

    // Follows the session from now on; its buttons act on it.
    void attach(DictationSession *session, std::function<bool()> isOnline);
    // Reads the session again (the owner calls it on network changes).
    void refresh();

    const DictationOverlayState &state() const { return m_state; }
    void setState(const DictationOverlayState &state);
    void setLevels(const QList<float> &levels);
    void setHovering(bool hovering);
    void setPeeking(bool peeking);
    bool peeking() const { return m_peeking; }

    bool dark() const { return m_dark; }
    void setDark(bool dark);
    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduce);
    bool hovering() const { return m_hovering; }
    QColor accent() const;
    QColor warning() const;
    QColor success() const;
    const QList<float> &levels() const { return m_levels; }

    PillContent pillContent() const;
    bool showsHint() const;
    bool live() const;
    bool showsElapsed() const;
    QString elapsedText() const;
    bool elapsedWarning() const;
    InkLine::Mode inkMode() const;
    QSizeF pillInkSize() const;
    qreal pillRadius() const;
    qreal pillPadding() const;
    qreal levelTrailing() const;
    QString statusText() const;
    QString idleHint() const;
    QString message() const { return m_state.message; }
    QString messageSymbol() const;
    QColor messageColor() const;
    bool showsCopy() const;
    bool showsRetry() const;
    QString closeHelp() const;
    QString lineLabel() const;
    QVariant promptView() const;

    NotchContent notchContent() const;
    QString headline() const;
    QString keycap() const;
    QSizeF notchInkSize() const;
    QColor notchInkColor() const;
    bool glowing() const;
    QColor glowColor() const;
    bool glowBreathes() const;
    GlowStyle glowStyle() const;
    qreal glowSpread() const;
    qreal glowBlur() const;
    qreal glowOpacity() const;
    QString flashKey() const;
    QString escapeKeycap() const { return QStringLiteral("esc"); }
    QString targetIcon() const { return m_state.hasTargetIcon ? m_state.targetIcon : QString(); }
    QVariant notchView() const;
    // The notch shows more than the bare housing.
    bool notchVisible() const;
    // Black in both appearances: the notch continues the screen's dark top edge.
    QColor notchFill() const { return Qt::black; }
    // The black shape (the content size and 12 more in width) under a housing of `housingHeight`.
    void setNotchShape(QSizeF content, qreal housingHeight);
    QSizeF notchShape() const { return m_notchShape; }
    qreal notchRadius() const;
    qreal housingHeight() const { return m_housingHeight; }
    QString cardSymbol() const;
    QColor cardColor() const;
    // Empty when the card has no primary button (a failure that cannot be retried).
    QString cardPrimaryText() const;
    QString cardSecondaryText() const;
    // Retry or Copy; Discard or Dismiss.
    Q_INVOKABLE void cardPrimary();
    Q_INVOKABLE void cardSecondary();

    QString accessibleName() const;
    QString dragHelp() const;
    QString copyHelp() const;
    QString retryHelp() const;
    QString discardHelp() const;
    QString holdToDictate() const;
    QString transcribing() const;

    // Button actions; tests and the session attach replace them.
    std::function<void()> onCopy;
    std::function<void()> onRetry;
    std::function<void()> onCancel;

    Q_INVOKABLE void copy();
    Q_INVOKABLE void retry();
    Q_INVOKABLE void cancel();

Q_SIGNALS:
    void changed();
    void levelsChanged();
    void notchShapeChanged();

private:
    QColor glowTone() const;

    QPointer<DictationSession> m_session;
    std::function<bool()> m_isOnline;
    DictationOverlayState m_state;
    QList<float> m_levels;
    QVariant m_notchActivityView;
    bool m_hovering = false;
    QSizeF m_notchShape;
    qreal m_housingHeight = 0;
    bool m_peeking = false;
    bool m_dark = false;
    bool m_reduceMotion = false;
};
