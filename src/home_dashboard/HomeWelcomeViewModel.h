#pragma once

#include "home_dashboard/SetupChecklist.h"
#include "main_window/RootViewModel.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class HomeDashboardEnvironment;

// The welcome page of a library without notes: the title with the user's
// first name, the four capture tiles, the setup card (the permission
// checklist, meeting detection and the dictation shortcut) and the layout of
// its lower area by width. The checklist is read when the page shows and
// whenever the app becomes active again. Main thread.
class HomeWelcomeViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RootViewModel *root READ root WRITE setRoot NOTIFY rootChanged)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(bool disabled READ disabled NOTIFY changed)
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY widthChanged)
    Q_PROPERTY(bool twoColumns READ twoColumns NOTIFY widthChanged)
    Q_PROPERTY(QVariantList tiles READ tiles CONSTANT)
    Q_PROPERTY(SetupChecklist *checklist READ checklist CONSTANT)
    Q_PROPERTY(bool detectionEnabled READ detectionEnabled WRITE setDetectionEnabled NOTIFY changed)
    Q_PROPERTY(QString dictationMessage READ dictationMessage NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)

public:
    static constexpr double twoColumnWidth = 900;

    explicit HomeWelcomeViewModel(QObject *parent = nullptr);
    ~HomeWelcomeViewModel() override;

    RootViewModel *root() const { return m_root; }
    void setRoot(RootViewModel *root);

    // "Welcome to Corvane", with ", <first name>" when one is known.
    QString title() const;
    // The session expired: the capture tiles do nothing.
    bool disabled() const;
    double width() const { return m_width; }
    void setWidth(double width);
    // The setup card beside the example note (from 900 wide), else above it.
    bool twoColumns() const { return m_width >= twoColumnWidth; }
    // key, title, message, symbol, and the look: prominent, dropTarget (else plain).
    QVariantList tiles() const;
    SetupChecklist *checklist() const { return &m_checklist; }
    bool detectionEnabled() const;
    void setDetectionEnabled(bool enabled);
    // "Hold <shortcut> and speak. …" with the dictation shortcut's name.
    QString dictationMessage() const;
    QVariantMap texts() const;

    // The page came on screen: the checklist is read.
    Q_INVOKABLE void appeared();
    Q_INVOKABLE void activateTile(const QString &key);
    // "Change": the settings window on its dictation page.
    Q_INVOKABLE void changeDictationShortcut();

Q_SIGNALS:
    void rootChanged();
    void changed();
    void widthChanged();

private:
    void watch(QObject *source);

    HomeDashboardEnvironment &m_environment;
    SetupChecklist &m_checklist;
    QPointer<RootViewModel> m_root;
    QPointer<QObject> m_detection;
    QPointer<QObject> m_dictation;
    double m_width = 1000;
};
