#pragma once

#include "dictation/DictationEntry.h"
#include "dictation_ui/DictationHistoryListModel.h"

#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QVariantMap>
#include <functional>
#include <optional>

class DictationSession;

// What the dictation history page uses besides its session.
struct DictationHistoryDependencies {
    // The app's dictation session; asked when a page is made (none: the page is inert).
    std::function<DictationSession *()> session;
    // Replaces the clipboard's contents with plain text.
    std::function<void(const QString &)> copyText;
    // Opens the settings window.
    std::function<void()> openSettings;
    std::optional<QLocale> locale;
};

// The dictation history page of the main window: the session's history
// filtered by the search field, the states of the header buttons, the
// copy mark, the delete confirmation and the empty states. Keeps no copy of
// the history beyond the rows it lists; every load and delete is the
// session's. Main thread.
class DictationHistoryViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
    Q_PROPERTY(DictationHistoryListModel *entries READ entries CONSTANT)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY changed)
    Q_PROPERTY(bool searching READ searching NOTIFY changed)
    Q_PROPERTY(Area area READ area NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString refreshText READ refreshText NOTIFY changed)
    Q_PROPERTY(bool loadMoreVisible READ loadMoreVisible NOTIFY changed)
    Q_PROPERTY(QString loadMoreText READ loadMoreText NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QString sectionTitle READ sectionTitle NOTIFY changed)
    Q_PROPERTY(QString countText READ countText NOTIFY changed)
    Q_PROPERTY(QString emptySymbol READ emptySymbol NOTIFY changed)
    Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY changed)
    Q_PROPERTY(QString emptyMessage READ emptyMessage NOTIFY changed)
    Q_PROPERTY(EmptyAction emptyAction READ emptyAction NOTIFY changed)
    Q_PROPERTY(QString holdHint READ holdHint NOTIFY changed)
    Q_PROPERTY(bool confirmingDelete READ confirmingDelete NOTIFY changed)
public:
    // What fills the space under the header.
    enum class Area { Loading, List, Empty };
    Q_ENUM(Area)
    // The empty state's action.
    enum class EmptyAction { ClearSearch, HoldHint, EnableDictation };
    Q_ENUM(EmptyAction)

    // Made by the view: with the dependencies the app set (setDefaultDependencies).
    explicit DictationHistoryViewModel(QObject *parent = nullptr);
    DictationHistoryViewModel(DictationHistoryDependencies deps, QObject *parent = nullptr);
    ~DictationHistoryViewModel() override;

    static void setDefaultDependencies(DictationHistoryDependencies deps);

    QVariantMap texts() const;
    DictationHistoryListModel *entries() const { return m_rows; }
    const QString &search() const { return m_search; }
    void setSearch(const QString &search);
    // The field holds any text (blanks too).
    bool searching() const { return !m_search.isEmpty(); }
    Area area() const;
    // A load or a delete runs: refresh, load more and delete are disabled.
    bool busy() const;
    QString refreshText() const;
    bool loadMoreVisible() const;
    QString loadMoreText() const;
    QString errorText() const;
    QString sectionTitle() const;
    QString countText() const;
    QString emptySymbol() const;
    QString emptyTitle() const;
    QString emptyMessage() const;
    EmptyAction emptyAction() const;
    QString holdHint() const;
    bool confirmingDelete() const { return m_deleting.has_value(); }
    const std::optional<QUuid> &copied() const { return m_copied; }

    // The page is shown: the cached entries, then the first server page.
    Q_INVOKABLE void appeared();
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void loadMore();
    Q_INVOKABLE void clearSearch();
    Q_INVOKABLE void copy(int row);
    // Holds the row's entry for the confirmation.
    Q_INVOKABLE void requestDelete(int row);
    Q_INVOKABLE void cancelDelete();
    // Deletes the held entry (if any) and closes the confirmation.
    Q_INVOKABLE void confirmDelete();
    Q_INVOKABLE void enableDictation();
    Q_INVOKABLE void openSettings();

Q_SIGNALS:
    void changed();

private:
    void update();
    QString shortcutTitle() const;

    DictationHistoryDependencies m_deps;
    QPointer<DictationSession> m_session;
    std::optional<QLocale> m_locale; // the display locale when unset
    DictationHistoryListModel *m_rows;
    QString m_search;
    std::optional<QUuid> m_copied;
    std::optional<DictationEntry> m_deleting;
};
