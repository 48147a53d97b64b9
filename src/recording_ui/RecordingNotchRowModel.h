#pragma once

#include "capture/MicrophoneRecorder.h"
#include "platform/async/CancelToken.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <chrono>

class RecordingSession;
class Sleeper;

// The recording's row in the notch: the pulse dot (a pause glyph while
// paused), the last 20 levels (8 while the pointer is over the notch), the
// clock and, while hovered, pause or resume, stop and "Show Recorder". Stop
// takes two presses: the first turns the row into "Finish and save" for 4 s
// and only a press on that finishes; the time running out, the pointer
// leaving the notch or the row going away ends the question. While a save
// started in the notch runs the row shows the saving line. The model is also
// the card the notch loads: `source` draws it, `hovering` is the pointer over
// the notch. Main thread only.
class RecordingNotchRowModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hovering READ hovering WRITE setHovering NOTIFY changed)
    Q_PROPERTY(bool confirmingStop READ confirmingStop NOTIFY changed)
    Q_PROPERTY(bool showConfirm READ showConfirm NOTIFY changed)
    // "saving" or "recording".
    Q_PROPERTY(QString line READ line NOTIFY changed)
    Q_PROPERTY(bool paused READ paused NOTIFY changed)
    Q_PROPERTY(QList<float> levels READ levels NOTIFY changed)
    Q_PROPERTY(bool showMeter READ showMeter NOTIFY changed)
    Q_PROPERTY(bool showButtons READ showButtons NOTIFY changed)
    Q_PROPERTY(QString clockText READ clockText NOTIFY changed)
    Q_PROPERTY(QString pauseSymbol READ pauseSymbol NOTIFY changed)
    Q_PROPERTY(QString pauseText READ pauseText NOTIFY changed)
    Q_PROPERTY(QString accessibleName READ accessibleName NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)
    // The row's own colours on the notch's black.
    Q_PROPERTY(QColor recordingRed READ recordingRed CONSTANT)
    Q_PROPERTY(QColor dimmedWhite READ dimmedWhite CONSTANT)
    Q_PROPERTY(QColor white READ white CONSTANT)
    Q_PROPERTY(QColor buttonFill READ buttonFill CONSTANT)
    // The view that draws this model as a card (given the model as `card`).
    Q_PROPERTY(QUrl source READ source CONSTANT)
public:
    static constexpr std::chrono::seconds kConfirmWindow{4};
    static constexpr int kLevels = 20;
    static constexpr int kHoverLevels = 8;

    // `sleeper` times the confirmation (the system's by default).
    explicit RecordingNotchRowModel(RecordingSession &session, Sleeper *sleeper = nullptr,
                                    QObject *parent = nullptr);
    ~RecordingNotchRowModel() override;

    bool hovering() const { return m_hovering; }
    // The pointer left the notch: a stop question ends at once.
    void setHovering(bool hovering);
    bool confirmingStop() const { return m_confirmingStop; }
    bool showConfirm() const { return m_confirmingStop && m_hovering; }
    QString line() const;
    bool paused() const;
    QList<float> levels() const;
    bool showMeter() const { return !showConfirm(); }
    bool showButtons() const { return m_hovering && !showConfirm(); }
    QString clockText() const;
    QString pauseSymbol() const;
    QString pauseText() const;
    QString accessibleName() const;
    QVariantMap texts() const;
    static QColor recordingRed() { return QColor::fromRgbF(1.0f, 0.271f, 0.227f); }
    static QColor dimmedWhite() { return QColor::fromRgbF(1, 1, 1, 0.5f); }
    static QColor white() { return QColor(Qt::white); }
    static QColor buttonFill() { return QColor::fromRgbF(1, 1, 1, 0.14f); }
    static QUrl source() { return QUrl(QStringLiteral("qrc:/Corvane/RecordingUi/qml/NotchRecordingCard.qml")); }

    Q_INVOKABLE void togglePause();
    Q_INVOKABLE void beginStopConfirmation();
    Q_INVOKABLE void confirmStop();
    Q_INVOKABLE void cancelStopConfirmation();
    Q_INVOKABLE void showRecorder();
    // The row left the notch.
    Q_INVOKABLE void disappeared() { cancelStopConfirmation(); }

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<void> endConfirmationLater(CancelToken cancel);
    void setConfirmingStop(bool confirming);

    RecordingSession &m_session;
    MicrophoneRecorder &m_recorder;
    Sleeper &m_sleeper;
    bool m_hovering = false;
    bool m_confirmingStop = false;
    CancelToken m_timeout;
};
