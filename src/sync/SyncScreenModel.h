#pragma once

#include "sync/SyncViewModel.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

// Everything the first-run sync screen shows, derived from its download
// model (and the appearance for the two screen colours); the QML only lays it
// out. Starts the download when the screen appears in state Idle, and asks
// for sign-in when the state changes to SessionExpired while the screen is
// shown (not for the state it was first shown in). Never writes the model.
class SyncScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(SyncViewModel *viewModel READ viewModel WRITE setViewModel NOTIFY viewModelChanged)
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY changed)

    Q_PROPERTY(bool isSyncing READ isSyncing NOTIFY changed)
    Q_PROPERTY(bool isSuccess READ isSuccess NOTIFY changed)
    Q_PROPERTY(QString statusSymbol READ statusSymbol NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString detail READ detail NOTIFY changed)
    Q_PROPERTY(QString progressLine READ progressLine NOTIFY changed)
    // The percentage beside the counter ("16%"); empty without a total.
    Q_PROPERTY(QString percentText READ percentText NOTIFY changed)
    Q_PROPERTY(bool indeterminate READ indeterminate NOTIFY changed)
    Q_PROPERTY(double progressValue READ progressValue NOTIFY changed)
    Q_PROPERTY(QString progressAccessibleName READ progressAccessibleName NOTIFY changed)
    Q_PROPERTY(QString accountText READ accountText NOTIFY changed)
    Q_PROPERTY(QString accountSymbol READ accountSymbol NOTIFY changed)
    Q_PROPERTY(QString stageText READ stageText NOTIFY changed)
    Q_PROPERTY(QString stageSymbol READ stageSymbol NOTIFY changed)
    Q_PROPERTY(bool stageIsPrimary READ stageIsPrimary NOTIFY changed)
    Q_PROPERTY(Action action READ action NOTIFY changed)
    Q_PROPERTY(QString actionText READ actionText NOTIFY changed)
    // "mac.sync.complete", "mac.sync.retry" or empty.
    Q_PROPERTY(QString actionIdentifier READ actionIdentifier NOTIFY changed)
    Q_PROPERTY(QString cloudSymbol READ cloudSymbol NOTIFY changed)
    Q_PROPERTY(QString cardSymbol READ cardSymbol NOTIFY changed)
    // Degrees of the card behind the note card: -7, straight once synced.
    Q_PROPERTY(double backCardRotation READ backCardRotation NOTIFY changed)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor NOTIFY changed)
    Q_PROPERTY(QColor cardFill READ cardFill NOTIFY changed)

    // Texts of the brand panel.
    Q_PROPERTY(QString productName READ productName CONSTANT)
    Q_PROPERTY(QString eyebrow READ eyebrow NOTIFY changed)
    Q_PROPERTY(QString headline READ headline NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(QString tagline READ tagline NOTIFY changed)

public:
    enum class Action {
        Hint,        // only the minimize hint, no button
        OpenNotes,   // "Open my notes": asks to complete
        SignInAgain, // "Sign in again": asks for sign-in
        TryAgain,    // "Try again": starts the download again
    };
    Q_ENUM(Action)

    explicit SyncScreenModel(QObject *parent = nullptr);

    SyncViewModel *viewModel() const { return m_viewModel; }
    void setViewModel(SyncViewModel *viewModel);
    bool dark() const { return m_dark; }
    void setDark(bool dark);

    bool isSyncing() const;
    bool isSuccess() const;
    QString statusSymbol() const;
    QString title() const;
    QString detail() const;
    QString progressLine() const;
    QString percentText() const;
    bool indeterminate() const;
    double progressValue() const;
    QString progressAccessibleName() const;
    QString accountText() const;
    QString accountSymbol() const;
    QString stageText() const;
    QString stageSymbol() const;
    bool stageIsPrimary() const;
    Action action() const;
    QString actionText() const;
    QString actionIdentifier() const;
    QString cloudSymbol() const;
    QString cardSymbol() const;
    double backCardRotation() const;
    QColor backgroundColor() const;
    QColor cardFill() const;
    QString productName() const { return QStringLiteral("Corvane"); }
    QString eyebrow() const;
    QString headline() const;
    QString subtitle() const;
    QString tagline() const;

    // The screen is shown: starts the download when the model is idle, and
    // from now on reacts to state changes.
    Q_INVOKABLE void appeared();
    Q_INVOKABLE void disappeared();
    // The action button was pressed (or Return).
    Q_INVOKABLE void triggerAction();

Q_SIGNALS:
    void viewModelChanged();
    void changed();
    // The user opens the library after a successful download.
    void completeRequested();
    // The session ended: the user must sign in again.
    void signInRequested();

private:
    SyncViewModel::State state() const;
    void onStateChanged();

    QPointer<SyncViewModel> m_viewModel;
    bool m_dark = false;
    bool m_shown = false;
    SyncViewModel::State m_lastState = SyncViewModel::State::Idle;
};
