#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <functional>
#include <memory>

class AnalyticsManager;
class HomeViewModel;
class NoteShareModel;
class NoteToolsViewModel;
class Note;
class TextPrinter;

// The note's share popover: handing the summary, the transcript or the whole
// note on as text (to the clipboard), printing through the desktop's print
// dialog, a new e-mail through a mailto link, exporting Markdown to a file the
// user picks, and the web page with its link options. The options shown are
// always those of the live link: a change made while a request runs is sent
// when it ends, and a refused change puts the switches back to what the note
// stores (see NoteShareModel).
class SharePopoverModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *tools READ toolsObject WRITE setToolsObject NOTIFY toolsChanged)
    Q_PROPERTY(QObject *home READ homeObject WRITE setHomeObject NOTIFY homeChanged)
    // Anything with isOnline / isOnlineChanged (Connectivity); online when unset.
    Q_PROPERTY(QObject *connectivity READ connectivity WRITE setConnectivity NOTIFY onlineChanged)
    Q_PROPERTY(bool isOnline READ isOnline NOTIFY onlineChanged)
    Q_PROPERTY(QString linkText READ linkText NOTIFY publishStateChanged)
    Q_PROPERTY(bool hasLink READ hasLink NOTIFY publishStateChanged)
    Q_PROPERTY(StatusLine statusLine READ statusLine NOTIFY publishStateChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY publishStateChanged)
    Q_PROPERTY(bool canSavePassword READ canSavePassword NOTIFY publishStateChanged)
    Q_PROPERTY(QString expiryDateText READ expiryDateText NOTIFY publishStateChanged)
    Q_PROPERTY(QString expiryTimeText READ expiryTimeText NOTIFY publishStateChanged)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)

public:
    enum class StatusLine { None, Updating, Status };
    Q_ENUM(StatusLine)

    explicit SharePopoverModel(QObject *parent = nullptr);
    ~SharePopoverModel() override;

    NoteToolsViewModel *tools() const;
    void setTools(NoteToolsViewModel *tools);
    QObject *toolsObject() const;
    void setToolsObject(QObject *tools);
    QObject *homeObject() const;
    void setHomeObject(QObject *home);
    QObject *connectivity() const { return m_connectivity; }
    void setConnectivity(QObject *connectivity);
    // Test hooks: where mailto links go (the desktop when unset), the analytics.
    void setOpenUrl(std::function<void(const QUrl &)> openUrl) { m_openUrl = std::move(openUrl); }
    void setAnalytics(AnalyticsManager *analytics);
    // The earliest expiry offered: when the popover was built.
    void setEarliestExpiry(const QDateTime &moment) { m_earliestExpiry = moment; }

    bool isOnline() const;
    QString linkText() const;
    bool hasLink() const;
    StatusLine statusLine() const;
    QString statusText() const;
    bool canSavePassword() const;
    QString expiryDateText() const;
    QString expiryTimeText() const;
    QVariantMap texts() const;

    // "mailto:?subject=…&body=…" with both values percent-encoded.
    static QUrl emailUrl(const Note &note);

    Q_INVOKABLE void appeared();
    Q_INVOKABLE void shareSummary();
    Q_INVOKABLE void shareTranscript();
    Q_INVOKABLE void shareAll();
    // Opens the desktop's print dialog; prints when the user confirms. The
    // printer comes from the document module, opened at the first print.
    Q_INVOKABLE void print();
    Q_INVOKABLE void email();
    // Asks where to save the Markdown file, then writes it there.
    Q_INVOKABLE void chooseExportFile();
    Q_INVOKABLE bool exportTo(const QString &filePath);
    // The switches: publish or take down, and the three option rows
    // ("viewOnce", "expiry", "password"); nothing while a request runs.
    Q_INVOKABLE void setPublished(bool publish);
    Q_INVOKABLE void toggleRow(const QString &row);
    Q_INVOKABLE void savePassword();
    Q_INVOKABLE void copyLink();
    // Typed "yyyy-MM-dd" / "HH:mm" (local time); refused (false) when it does
    // not read as one or falls before the earliest expiry.
    Q_INVOKABLE bool setExpiryDateText(const QString &text);
    Q_INVOKABLE bool setExpiryTimeText(const QString &text);

Q_SIGNALS:
    void toolsChanged();
    void homeChanged();
    void onlineChanged();
    void publishStateChanged();

private:
    struct HomeActions;
    void rebuild();
    bool setExpiry(const QDateTime &moment);
    AnalyticsManager &analytics() const;
    Note *note() const;

    QPointer<NoteToolsViewModel> m_tools;
    QPointer<HomeViewModel> m_home;
    QPointer<QObject> m_connectivity;
    std::unique_ptr<HomeActions> m_homeActions;
    std::unique_ptr<NoteShareModel> m_share;
    std::unique_ptr<TextPrinter> m_printer;
    std::function<void(const QUrl &)> m_openUrl;
    AnalyticsManager *m_analytics = nullptr;
    QDateTime m_earliestExpiry = QDateTime::currentDateTime();
};
