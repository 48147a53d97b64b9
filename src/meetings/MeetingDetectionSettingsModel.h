#pragma once

#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <optional>

class MeetingDetection;

// The meeting detection section of the settings window: the switch, the
// browser hint while window titles can't be read, the snooze with its
// Resume and one row per ignored application with "Detect again". Every row
// reads or writes the detection model; whether window titles can be read is
// asked again whenever the rows are rebuilt (and by "Check again"). Main thread.
class MeetingDetectionSettingsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The app hands the settings window its meeting detection pane model")
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY changed)
    Q_PROPERTY(bool browserHintVisible READ browserHintVisible NOTIFY changed)
    Q_PROPERTY(bool snoozeVisible READ snoozeVisible NOTIFY changed)
    Q_PROPERTY(QString snoozeText READ snoozeText NOTIFY changed)
    Q_PROPERTY(QVariantList ignoredRows READ ignoredRows NOTIFY changed)
public:
    struct Dependencies {
        // Whether meetings in a browser can be recognised (their window titles read).
        std::function<bool()> browserTitlesReadable;
        std::optional<QLocale> locale;
    };

    MeetingDetectionSettingsModel(MeetingDetection &detection, Dependencies deps = {},
                                  QObject *parent = nullptr);

    QVariantMap texts() const;
    bool enabled() const;
    void setEnabled(bool enabled);
    // Only while detection is on and browser meetings can't be recognised.
    bool browserHintVisible() const;
    bool snoozeVisible() const;
    // "Snoozed until %@" with the end's time of day.
    QString snoozeText() const;
    // While detection is on: {key, title} per ignored application, in list order.
    QVariantList ignoredRows() const;

    Q_INVOKABLE void resume();
    Q_INVOKABLE void detectAgain(const QString &key);
    // Asks again whether browser meetings can be recognised.
    Q_INVOKABLE void checkAgain();

Q_SIGNALS:
    void changed();

private:
    void rebuild();

    QPointer<MeetingDetection> m_detection;
    Dependencies m_deps;
    std::optional<QLocale> m_locale; // the display locale when unset
    bool m_titlesReadable = true;
};
