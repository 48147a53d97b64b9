#pragma once

#include "note/CraftRowsModel.h"
#include "platform/async/CancelToken.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <chrono>
#include <memory>

class Craft;
class HomeViewModel;
class NoteToolsViewModel;
class Sleeper;

// The AI crafts side panel of the note screen: the craft catalogue as
// buttons with their symbols, the translation language, starting a generation
// (and then refreshing the library until the new craft arrives), the note's
// crafts newest first, and copying or deleting one. A generation that is
// refused because another one runs shows that as its own message.
class CraftsSidePaneModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *tools READ toolsObject WRITE setToolsObject NOTIFY toolsChanged)
    Q_PROPERTY(QObject *home READ homeObject WRITE setHomeObject NOTIFY homeChanged)
    // {id, name, description, symbol, isTranslate} per catalogue entry, in catalogue order.
    Q_PROPERTY(QVariantList craftTypes READ craftTypes NOTIFY craftTypesChanged)
    // {name, code, flag, title} per translation language.
    Q_PROPERTY(QVariantList languages READ languages CONSTANT)
    Q_PROPERTY(int languageIndex READ languageIndex WRITE setLanguageIndex NOTIFY languageChanged)
    Q_PROPERTY(CraftRowsModel *crafts READ crafts CONSTANT)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY stateChanged)
    Q_PROPERTY(bool isGenerating READ isGenerating NOTIFY stateChanged)
    Q_PROPERTY(QString statusMessage READ statusMessage NOTIFY stateChanged)
    // Why the last generation was not started ("another one runs"); empty otherwise.
    Q_PROPERTY(QString refusalMessage READ refusalMessage NOTIFY refusalChanged)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)

public:
    struct Language {
        QString name;   // English name, what generation sends
        QString code;   // ISO 639-1
        QString region; // whose flag is shown
    };
    static const QList<Language> &defaultLanguages();

    static constexpr int refreshPasses = 8;
    static constexpr std::chrono::seconds refreshWait{3};

    explicit CraftsSidePaneModel(QObject *parent = nullptr);
    ~CraftsSidePaneModel() override;

    NoteToolsViewModel *tools() const;
    void setTools(NoteToolsViewModel *tools);
    QObject *toolsObject() const;
    void setToolsObject(QObject *tools);
    QObject *homeObject() const;
    void setHomeObject(QObject *home);
    // Test hook: where the waits between refreshes sleep (the system's when unset).
    void setSleeper(Sleeper *sleeper) { m_sleeper = sleeper; }

    QVariantList craftTypes() const;
    QVariantList languages() const;
    int languageIndex() const;
    void setLanguageIndex(int index);
    CraftRowsModel *crafts() { return &m_crafts; }
    bool isLoading() const;
    bool isGenerating() const;
    QString statusMessage() const;
    QString refusalMessage() const { return m_refusalMessage; }
    QVariantMap texts() const;

    // The symbol of a catalogue entry by its slug.
    static QString craftTypeSymbol(const QString &slug);
    // The flag emoji of a two-letter region.
    static QString flag(const QString &region);
    // A language's title in the app's language `appLanguageCode`: the English
    // name under English, else the language's own name for `code`.
    static QString languageTitle(const Language &language, const QString &appLanguageCode);
    // The text shown when a generation is refused because another one runs.
    static QString generationRunningText();

    // Loads the catalogue (once per tools model).
    Q_INVOKABLE void appeared();
    // Generates a craft of the catalogue entry at `index`.
    Q_INVOKABLE void generate(int index);
    Q_INVOKABLE void copyCraft(int row);
    Q_INVOKABLE void deleteCraft(int row);
    // The Craft at `row` (for opening it).
    Q_INVOKABLE QObject *craftAt(int row) const;

    // The generation and, unless it was refused, the refreshes until the new
    // craft arrives; answers the outcome (a NoteToolsViewModel::GenerateOutcome).
    QCoro::Task<int> generating(int index);

Q_SIGNALS:
    void toolsChanged();
    void homeChanged();
    void craftTypesChanged();
    void languageChanged();
    void stateChanged();
    void refusalChanged();
    // One pass of the refresh after a generation (tests count them).
    void refreshed();

private:
    void setRefusalMessage(const QString &message);
    int craftCount() const;

    QPointer<NoteToolsViewModel> m_tools;
    QPointer<HomeViewModel> m_home;
    Sleeper *m_sleeper = nullptr;
    CraftRowsModel m_crafts;
    QString m_refusalMessage;
    CancelToken m_lifetime;
};
