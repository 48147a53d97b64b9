#pragma once

#include "home/HomeViewModel.h"
#include "note/NoteAudioPlayer.h"
#include "note/NoteDetailTab.h"
#include "note/NoteDetailViewModel.h"
#include "note/NoteDraftKeeper.h"
#include "note/NotePaneLayout.h"
#include "note/NoteToolsViewModel.h"
#include "platform/async/CancelToken.h"
#include "platform/core/ShownText.h"
#include "platform/ui/PlainKey.h"
#include "study/StudyCraftSheetModel.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QTimeZone>
#include <QUuid>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class Craft;
class Defaults;
class Note;
class Sleeper;
class StoreObjectWatcher;

struct NoteScreenDependencies {
    // The remembered sections and the player's collapsed state; the standard defaults when null.
    Defaults *defaults = nullptr;
    // The autosave's debounce; the system sleeper when null.
    Sleeper *sleeper = nullptr;
    // The cached remote configuration's "ask_ai_enabled"; the shared service's when empty.
    std::function<std::optional<QString>()> askAISwitch;
    // Analytics screen views; the shared analytics when empty.
    std::function<void(const QString &name, const std::optional<QVariantMap> &properties)> screen;
    // The owned models; the app's defaults when empty.
    std::function<std::unique_ptr<NoteAudioPlayer>()> makePlayer;
    std::function<std::unique_ptr<NoteToolsViewModel>(Note *note)> makeTools;
    // The zone of the date line; the system's when absent.
    std::optional<QTimeZone> timeZone;
};

// The note screen: one page per note. It owns the audio player, the
// transcript paging model and the tools model of its note; decides what the
// page offers (sections, header actions, panes) from the note and the home
// model; remembers the selected section per note; holds the title and body
// drafts and hands every edit to the account's draft keeper, which saves it
// after a short pause and keeps it until the backend accepted it. Every
// library change goes through the home model. Main thread.
class NoteScreenModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(HomeViewModel *home READ home WRITE setHome NOTIFY inputsChanged)
    // The main window's root the page shows in: the page's note is its
    // currentNote, taken in C++ so that QML never holds the library's Note
    // (whatever QML touches keeps QML's record and script object for as long
    // as it lives); back and delete go to its backFrom and requestTrashFromDetail.
    Q_PROPERTY(QObject *root READ root WRITE setRoot NOTIFY inputsChanged)
    // The note's id, for what the page hands on (the Ask AI pane); empty until the note is known.
    Q_PROPERTY(QString noteID READ noteIDText NOTIFY inputsChanged)
    Q_PROPERTY(QString openInspectorOnAppear READ openInspectorOnAppear WRITE setOpenInspectorOnAppear NOTIFY
                   inputsChanged)
    Q_PROPERTY(NoteAudioPlayer *player READ player NOTIFY inputsChanged)
    Q_PROPERTY(NoteDetailViewModel *detail READ detail NOTIFY inputsChanged)
    Q_PROPERTY(NoteToolsViewModel *tools READ tools NOTIFY inputsChanged)

    // Offers.
    Q_PROPERTY(bool hasAudio READ hasAudio NOTIFY changed)
    Q_PROPERTY(bool isReadable READ isReadable NOTIFY changed)
    Q_PROPERTY(bool isTextEditable READ isTextEditable NOTIFY changed)
    Q_PROPERTY(bool isAskAIEnabled READ isAskAIEnabled NOTIFY changed)
    Q_PROPERTY(bool isTrashed READ isTrashed NOTIFY changed)

    // Sections.
    Q_PROPERTY(QVariantList tabs READ tabs NOTIFY changed)
    Q_PROPERTY(int selectedTab READ selectedTabValue NOTIFY changed)
    Q_PROPERTY(QString selectedTabName READ selectedTabName NOTIFY changed)
    Q_PROPERTY(QString noteTabState READ noteTabState NOTIFY changed)
    Q_PROPERTY(QString summaryTabState READ summaryTabState NOTIFY changed)
    Q_PROPERTY(QString transcriptTabState READ transcriptTabState NOTIFY changed)
    Q_PROPERTY(int contentBottomPadding READ contentBottomPadding NOTIFY changed)

    // Header.
    Q_PROPERTY(QString breadcrumb READ breadcrumb NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(bool showsLockMark READ showsLockMark NOTIFY changed)
    Q_PROPERTY(bool isLoadingDetails READ isLoadingDetails NOTIFY changed)
    Q_PROPERTY(bool isRegenerating READ isRegenerating NOTIFY changed)
    Q_PROPERTY(bool isPinned READ isPinned NOTIFY changed)
    Q_PROPERTY(QString starHelp READ starHelp NOTIFY changed)
    Q_PROPERTY(bool starEnabled READ starEnabled NOTIFY changed)
    Q_PROPERTY(bool showsCraftsButton READ showsCraftsButton NOTIFY changed)
    Q_PROPERTY(bool showsAskAIButton READ showsAskAIButton NOTIFY changed)
    Q_PROPERTY(bool showsShareButton READ showsShareButton NOTIFY changed)
    Q_PROPERTY(QVariantList menuEntries READ menuEntries NOTIFY changed)
    Q_PROPERTY(bool menuEnabled READ menuEnabled NOTIFY changed)

    // Title block and body.
    Q_PROPERTY(QString draftTitle READ draftTitle NOTIFY draftTitleChanged)
    // The draft title as shown over the title field while it is not edited.
    Q_PROPERTY(QString shownDraftTitle READ shownDraftTitle NOTIFY draftTitleChanged)
    // What the body's editor shows. Its own edits (editText) are not
    // notified back to it: it shows them already, and reading its whole text
    // back at every key costs as much again as the key.
    Q_PROPERTY(QString draftText READ draftText NOTIFY draftTextReplaced)
    Q_PROPERTY(QString draftNotice READ draftNotice NOTIFY draftNoticeChanged)
    Q_PROPERTY(QString dateText READ dateText NOTIFY changed)
    Q_PROPERTY(QString durationText READ durationText NOTIFY changed)
    Q_PROPERTY(QString bodyHeading READ bodyHeading NOTIFY changed)
    Q_PROPERTY(QString noteText READ noteText NOTIFY changed)
    Q_PROPERTY(bool showsTagMenu READ showsTagMenu NOTIFY changed)

    // Panes and presentations.
    Q_PROPERTY(QString activeInspector READ activeInspector NOTIFY changed)
    Q_PROPERTY(bool showsInspector READ showsInspector NOTIFY changed)
    Q_PROPERTY(bool showsPlayer READ showsPlayer NOTIFY changed)
    Q_PROPERTY(double playerDuration READ playerDuration NOTIFY changed)
    Q_PROPERTY(bool isPlayerCollapsed READ isPlayerCollapsed WRITE setPlayerCollapsed NOTIFY changed)
    Q_PROPERTY(int playerBackdropHeight READ playerBackdropHeight NOTIFY changed)
    Q_PROPERTY(bool showingShare READ showingShare WRITE setShowingShare NOTIFY changed)
    Q_PROPERTY(bool confirmPermanentDelete READ confirmPermanentDelete NOTIFY changed)
    Q_PROPERTY(QObject *selectedCraft READ selectedCraftObject NOTIFY changed)
    // The open study sheet of a quiz or flashcards craft, or null.
    Q_PROPERTY(StudyCraftSheetModel *studySheet READ studySheet NOTIFY studySheetChanged)
    // The item whose copy button shows the copied look ("summary", "transcript-<row>"), or "".
    Q_PROPERTY(QString copiedItemID READ copiedItemID NOTIFY copyFeedbackChanged)
    Q_PROPERTY(bool toolsErrorVisible READ toolsErrorVisible NOTIFY changed)
    Q_PROPERTY(QString toolsError READ toolsError NOTIFY changed)
    // Widths: the page's, and the measured widths of the header's items by
    // name (see arrangement()); the pane's width and whether the pane
    // buttons show their titles follow from them.
    Q_PROPERTY(qreal pageWidth READ pageWidth WRITE setPageWidth NOTIFY layoutChanged)
    Q_PROPERTY(QVariantMap headerWidths READ headerWidths WRITE setHeaderWidths NOTIFY layoutChanged)
    Q_PROPERTY(qreal sidePaneWidth READ sidePaneWidth NOTIFY layoutChanged)
    Q_PROPERTY(bool sidePaneTitles READ sidePaneTitles NOTIFY layoutChanged)
    Q_PROPERTY(qreal breadcrumbWidth READ breadcrumbWidth NOTIFY layoutChanged)
    Q_PROPERTY(qreal headerInset READ headerInset CONSTANT)
    Q_PROPERTY(qreal headerSpacing READ headerSpacing CONSTANT)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)

public:
    explicit NoteScreenModel(QObject *parent = nullptr);
    NoteScreenModel(HomeViewModel *home, Note *note, NoteScreenDependencies dependencies,
                    QObject *parent = nullptr);
    ~NoteScreenModel() override;

    static void setDefaultDependencies(NoteScreenDependencies dependencies);

    void classBegin() override {}
    void componentComplete() override;

    // ---- rules ---------------------------------------------------------------------
    struct Offers {
        bool hasAudio = false;
        bool isReadable = false;
        bool isTextEditable = false;
        bool isAskAIEnabled = true;
        friend bool operator==(const Offers &, const Offers &) = default;
    };
    static Offers offersFor(const Note &note, const std::optional<QUuid> &unlockedNoteID,
                            const std::optional<QString> &askAISwitch);
    static bool askAIEnabled(const std::optional<QString> &askAISwitch);
    static QList<NoteDetailTab::Value> availableTabs(bool hasAudio);
    static NoteDetailTab::Value defaultTab(bool hasAudio);
    // The section a note opens on, from the stored raw value.
    static NoteDetailTab::Value rememberedTab(const std::optional<QString> &stored, bool hasAudio);
    static QString tabKey(const QUuid &noteID);
    static inline const QString playerCollapsedKey = QStringLiteral("mac.noteDetail.playerCollapsed");

    // One entry of the actions menu: "action" with its action name, or "divider".
    struct MenuEntry {
        QString kind;
        QString action;
        QString text;
        QString symbol;
        bool enabled = true;
        bool destructive = false;
    };
    struct MenuState {
        bool readable = true;
        bool busy = false;
    };
    static QList<MenuEntry> menuFor(const Note &note, MenuState state);
    // The title, summary and text, the empty ones left out, joined by a blank line.
    static QString copyText(const Note &note);

    // ---- state -----------------------------------------------------------------------
    HomeViewModel *home() const { return m_home; }
    void setHome(HomeViewModel *home);
    Note *note() const { return m_note; }
    QObject *root() const { return m_root; }
    QString noteIDText() const { return m_noteID.isNull() ? QString() : m_noteID.toString(QUuid::WithoutBraces); }
    void setRoot(QObject *root);
    QString openInspectorOnAppear() const { return m_openInspectorOnAppear; }
    void setOpenInspectorOnAppear(const QString &inspector);
    NoteAudioPlayer *player() const { return m_player.get(); }
    NoteDetailViewModel *detail() const { return m_detail.get(); }
    NoteToolsViewModel *tools() const { return m_tools.get(); }
    NoteDraftKeeper *keeper() const { return m_keeper; }

    Offers offers() const;
    bool hasAudio() const { return offers().hasAudio; }
    bool isReadable() const { return offers().isReadable; }
    bool isTextEditable() const { return offers().isTextEditable; }
    bool isAskAIEnabled() const { return offers().isAskAIEnabled; }
    bool isTrashed() const;

    QVariantList tabs() const;
    NoteDetailTab::Value selectedTab() const { return m_selectedTab; }
    int selectedTabValue() const { return int(m_selectedTab); }
    QString selectedTabName() const { return NoteDetailTab::rawValue(m_selectedTab); }
    QString noteTabState() const;
    QString summaryTabState() const;
    QString transcriptTabState() const;
    int contentBottomPadding() const;

    QString breadcrumb() const;
    QString title() const;
    bool showsLockMark() const;
    bool isLoadingDetails() const;
    bool isRegenerating() const;
    bool isPinned() const;
    QString starHelp() const;
    bool starEnabled() const;
    bool showsCraftsButton() const { return isReadable(); }
    bool showsAskAIButton() const { return isReadable() && isAskAIEnabled(); }
    bool showsShareButton() const { return isReadable(); }
    QVariantList menuEntries() const;
    bool menuEnabled() const { return !isRegenerating(); }

    QString draftTitle() const { return m_draftTitle; }
    QString shownDraftTitle() const { return ShownText::title(m_draftTitle); }
    QString draftText() const { return m_draftText; }
    QString draftNotice() const;
    QString dateText() const;
    QString durationText() const;
    QString bodyHeading() const;
    QString noteText() const;
    bool showsTagMenu() const;

    QString activeInspector() const { return m_activeInspector; }
    bool showsInspector() const { return isReadable() && !m_activeInspector.isEmpty(); }
    bool showsPlayer() const { return isReadable() && hasAudio(); }
    double playerDuration() const;
    bool isPlayerCollapsed() const;
    void setPlayerCollapsed(bool collapsed);
    int playerBackdropHeight() const { return isPlayerCollapsed() ? 74 : 90; }
    bool showingShare() const { return m_showingShare && isReadable(); }
    void setShowingShare(bool showing);
    bool confirmPermanentDelete() const { return m_confirmPermanentDelete; }
    QObject *selectedCraftObject() const;
    bool toolsErrorVisible() const { return !toolsError().isEmpty(); }
    QString toolsError() const;
    QVariantMap texts() const;

    // ---- widths ----------------------------------------------------------------------
    qreal pageWidth() const { return m_pageWidth; }
    void setPageWidth(qreal width);
    QVariantMap headerWidths() const { return m_headerWidths; }
    void setHeaderWidths(const QVariantMap &widths);
    // The header row's items, in order, by the names of headerWidths: the
    // shown ones count; the title gives way entirely, the pane buttons count
    // with their symbols alone ("crafts", "askAI") and their titles
    // ("craftsTitle", "askAITitle") add what they need.
    NotePaneLayout::Arrangement arrangement() const;
    qreal sidePaneWidth() const { return arrangement().paneWidth; }
    bool sidePaneTitles() const { return arrangement().paneTitles; }
    qreal breadcrumbWidth() const { return arrangement().breadcrumbWidth; }
    static qreal headerInset() { return NotePaneLayout::headerInset; }
    static qreal headerSpacing() { return NotePaneLayout::headerSpacing; }

    // ---- page life -------------------------------------------------------------------
    // The page is shown: seeds the drafts, selects the note, loads audio,
    // transcript and details, then opens the asked-for pane.
    Q_INVOKABLE void appear();
    QCoro::Task<void> loadNote();
    // The page goes away: saves the drafts, stops the audio.
    Q_INVOKABLE void leave();
    Q_INVOKABLE bool handleKey(PlainKey::Key key);

    // ---- sections --------------------------------------------------------------------
    Q_INVOKABLE void selectTab(int tab);
    // The tab at a position of the bar (Ctrl+1 … Ctrl+5); nothing past the end.
    Q_INVOKABLE void selectTabAt(int position);
    Q_INVOKABLE void unlock();
    QCoro::Task<bool> unlockNote();

    // ---- editing ---------------------------------------------------------------------
    Q_INVOKABLE void editTitle(const QString &title);
    Q_INVOKABLE void editText(const QString &text);
    Q_INVOKABLE void setTitleFocused(bool focused);
    Q_INVOKABLE void setTextFocused(bool focused);
    Q_INVOKABLE void saveDraftsNow();

    // ---- header ----------------------------------------------------------------------
    Q_INVOKABLE void back();
    Q_INVOKABLE void togglePinned();
    Q_INVOKABLE void toggleCraftsPane();
    // The Crafts tab's Create: the crafts pane shows (it stays when it already does).
    Q_INVOKABLE void openCraftsPane();
    Q_INVOKABLE void toggleAskAIInspector();
    Q_INVOKABLE void closeInspector();
    Q_INVOKABLE void toggleShare();
    Q_INVOKABLE void runMenuAction(const QString &action);
    QCoro::Task<void> restore();
    QCoro::Task<void> deletePermanently();

    // ---- presentations ---------------------------------------------------------------
    Q_INVOKABLE void openCraft(QObject *craft);
    // A quiz or flashcards craft opens in the study sheet; any other in the craft sheet.
    Q_INVOKABLE void openStudyCraft(QObject *craft);
    Q_INVOKABLE void closeStudySheet();
    StudyCraftSheetModel *studySheet() const { return m_studySheet.data(); }
    Q_INVOKABLE void closeCraft();
    Q_INVOKABLE void confirmDelete();
    Q_INVOKABLE void cancelDelete();
    Q_INVOKABLE void dismissToolsError();

    // ---- copy feedback ---------------------------------------------------------------
    QString copiedItemID() const { return m_copiedItemID; }
    // An item's text was copied: it shows the copied look until 1.5 s after
    // the last copy on the page (a copy of another item moves the look at once).
    Q_INVOKABLE void showCopied(const QString &itemID);
    static constexpr std::chrono::milliseconds copyFeedbackDuration{1500};

Q_SIGNALS:
    void inputsChanged();
    void studySheetChanged();
    void changed();
    void layoutChanged();
    void draftTitleChanged();
    // The body's draft changed other than by editText: seeded, or what the backend stored.
    void draftTextReplaced();
    void draftNoticeChanged();
    void copyFeedbackChanged();
    // Leave this note's page; the host removes this note's page only.
    void backRequested(QObject *note);
    // Move the note to the trash (the host's delete).
    void deleteRequested(QObject *note);
    // Copy text was chosen: the text that went to the clipboard.
    void copied(const QString &text);

private:
    void setUp();
    void watchNote();
    void setDraftTitle(const QString &title);
    void setDraftText(const QString &text);
    void updateDraftNotice();
    // Whether the fields may be edited now (what offers() says, without the Ask AI switch).
    bool titleEditable() const;
    bool textEditable() const;
    void scheduleDraftSave();
    QCoro::Task<void> debouncedSave(quint64 edit, CancelToken cancel);
    QCoro::Task<void> resetCopyFeedback(CancelToken cancel);
    void setCopiedItemID(const QString &itemID);
    void setInspector(const QString &inspector);
    void setSelectedTab(NoteDetailTab::Value tab);
    QCoro::Task<void> regenerateCraftAndWait(QPointer<Craft> craft);
    QCoro::Task<void> removeCraft(QPointer<Craft> craft);
    // The study sheet's actions: they outlive the sheet, so they hold the page only weakly.
    static QCoro::Task<void> regenerateIfAlive(QPointer<NoteScreenModel> page, QPointer<Craft> craft);
    static QCoro::Task<void> removeIfAlive(QPointer<NoteScreenModel> page, QPointer<Craft> craft);

    NoteScreenDependencies m_deps;
    QPointer<HomeViewModel> m_home;
    QPointer<Note> m_note;
    QPointer<QObject> m_root;
    std::unique_ptr<StoreObjectWatcher> m_watch;
    QUuid m_noteID;
    QString m_openInspectorOnAppear;
    QPointer<NoteDraftKeeper> m_keeper;
    std::unique_ptr<NoteAudioPlayer> m_player;
    std::unique_ptr<NoteDetailViewModel> m_detail;
    std::unique_ptr<NoteToolsViewModel> m_tools;
    bool m_ready = false;
    bool m_appeared = false;
    bool m_left = false;

    NoteDetailTab::Value m_selectedTab = NoteDetailTab::note;
    QString m_activeInspector;
    bool m_showingShare = false;
    qreal m_pageWidth = 0;
    QVariantMap m_headerWidths;
    bool m_confirmPermanentDelete = false;
    QPointer<Craft> m_selectedCraft;
    QPointer<StudyCraftSheetModel> m_studySheet;
    QString m_draftTitle;
    QString m_draftText;
    bool m_titleFocused = false;
    bool m_textFocused = false;
    bool m_draftUnsaved = false;
    // Counts the edits: a pause's save goes out only when no edit came after the one that started it.
    quint64 m_edits = 0;
    CancelToken m_debounce;
    QString m_copiedItemID;
    CancelToken m_copyFeedback;
    CancelToken m_load;
};
