// Memory per note opened and closed: the note screen in the real root view
// (the note screen tests' fixture: a home model over a temporary library and
// the local test server) opens a note and goes back, 200 times: two notes in
// turn, and each time another of 200 notes (a quarter with audio); last, each
// of the 200 notes once and then again, which shows whether what a different
// note each time adds is kept once per note or once per opening. Printed: the heap
// in use and the resident memory after 20 and after 200 cycles, per cycle
// between the two, beside the floor: a Loader that makes and drops a 30-row
// ListView in the same engine, 200 times. Goal: flat after the first 20
// (at most 2 kB per cycle). Also printed: the QObjects left alive, and where
// the resident memory grew (the JavaScript heap, the allocator's).
//
//   note_memory_bench [--gtest_filter=...]
//
// A Google Test program (it reuses the tests' fixture), built with the
// benchmarks and not run by CTest.

#include "NoteScreenFixture.h"

#include "LiveObjects.h"
#include "QmlHarness.h"
#include "main_window/RouteRegistry.h"
#include "platform/ui/FakeColorSchemeSource.h"
#include "platform/ui/Theme.h"
#include "platform/ui/UiKit.h"

#include <QQuickItem>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <malloc.h>
#include <sstream>

Q_IMPORT_QML_PLUGIN(Corvane_UiPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_MainWindowPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_NotePlugin)
Q_IMPORT_QML_PLUGIN(Corvane_StudyPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_AskAIPlugin)

namespace {

constexpr int cycles = 200;
constexpr int warmCycles = 20;

struct Memory {
    double heapKb = 0;     // bytes the allocator has handed out and not had back
    double residentKb = 0; // resident set
    double scriptKb = 0;   // of which the JavaScript engine's own heap
    double mallocKb = 0;   // of which the allocator's heap and anonymous mappings
};

Memory memoryNow() {
    const struct mallinfo2 heap = mallinfo2();
    Memory now;
    now.heapKb = double(heap.uordblks + heap.hblkhd) / 1024.0;
    std::ifstream maps("/proc/self/smaps");
    double *into = nullptr;
    for (std::string line; std::getline(maps, line);) {
        if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') < 16) {
            // "address perms offset device inode [name]": no name is anonymous memory.
            std::istringstream fields(line);
            std::string address, perms, offset, device, inode, name;
            fields >> address >> perms >> offset >> device >> inode >> name;
            into = name.find("JSGCHeap") != std::string::npos ? &now.scriptKb
                   : name.empty() || name == "[heap]"         ? &now.mallocKb
                                                              : nullptr;
        } else if (into && line.rfind("Rss:", 0) == 0) {
            *into += std::stod(line.substr(4));
        }
    }
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            now.residentKb = std::stod(line.substr(6));
        }
    }
    return now;
}

// Lets what the last cycle dropped go: JavaScript's garbage, deferred
// deletions, then the allocator's free memory back to the system.
void settle(QQmlEngine &engine) {
    for (int round = 0; round < 3; ++round) {
        engine.collectGarbage();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    malloc_trim(0);
}

void report(const char *name, const Memory &warm, const Memory &last, int counted = cycles - warmCycles) {
    std::printf(
        "%-34s resident %7.0f -> %7.0f kB: %6.2f kB per cycle   (heap in use %7.0f -> %7.0f kB:"
        " %6.2f; resident: JavaScript heap %6.0f -> %6.0f kB: %6.2f, allocator %7.0f -> %7.0f kB: %6.2f)\n",
        name, warm.residentKb, last.residentKb, (last.residentKb - warm.residentKb) / counted, warm.heapKb,
        last.heapKb, (last.heapKb - warm.heapKb) / counted, warm.scriptKb, last.scriptKb,
        (last.scriptKb - warm.scriptKb) / counted, warm.mallocKb, last.mallocKb,
        (last.mallocKb - warm.mallocKb) / counted);
    std::fflush(stdout);
}

class NoteMemory : public NoteScreenFixture {
protected:
    NoteMemory() {
        Theme::setShared(&theme);
        routes.add(QStringLiteral("note"), QUrl(QStringLiteral("qrc:/Corvane/Note/qml/NoteRoute.qml")));
    }
    ~NoteMemory() override {
        harness.reset();
        NoteScreenModel::setDefaultDependencies({});
        Theme::setShared(nullptr);
    }

    NoteScreenModel *page() const {
        QQuickItem *found = harness->findVisual(QStringLiteral("mac.note.detail"));
        return found ? found->property("screen").value<NoteScreenModel *>() : nullptr;
    }

    // Opens and closes notes, taking them in turn from the first `distinct`
    // of a library of `cycles` notes (a quarter with audio): `warm` times
    // before the first measure, then `cycles - warmCycles` times more. The
    // notes come in the order the list shows them, newest first, as a user
    // goes down the list: the cards on screen are opened first, so what a
    // shown card makes once and keeps (its menu button, made when the card is
    // first highlighted) is paid in the warm-up, as it is for two notes in
    // turn, and the measure holds only what each further note adds.
    //
    // With `tasksAndCrafts`, each note has two tasks and a craft, and each
    // opening shows its tasks, then its crafts, before going back.
    void openAndClose(const char *name, int distinct, int warm = warmCycles, bool tasksAndCrafts = false) {
        QList<Note *> notes;
        for (int i = 0; i < cycles; ++i) {
            Note *n = syncedNote(QStringLiteral("Meeting %1").arg(i), 1000 + i);
            n->setText(QString(400, QLatin1Char('t')));
            if (i % 4 == 0) {
                n->setAudioLength(60 + i);
                n->setServerAudioUrl(QStringLiteral("https://example.test/%1.m4a").arg(i));
                n->setTranscriptionJson(QStringLiteral("[]"));
            }
            if (tasksAndCrafts) {
                task(n, QStringLiteral("Call back %1").arg(i), 2000 + i);
                task(n, QStringLiteral("Send the minutes %1").arg(i), 3000 + i);
                auto *craft = new Craft;
                craft->setId(QUuid::createUuid());
                craft->setCraftType(QStringLiteral("summary"));
                craft->setCraftText(QStringLiteral("The points of meeting %1").arg(i));
                craft->setTimestamp(at(4000 + i));
                n->appendCraft(craft);
            }
            notes.prepend(n);
        }
        store->save();
        makeRoot();
        keeper();
        NoteScreenModel::setDefaultDependencies(screenDependencies());
        harness = std::make_unique<QmlHarness>();
        UiKit::prepare(harness->engine());
        ASSERT_NE(harness->load(QUrl(QStringLiteral("qrc:/Corvane/MainWindow/qml/RootView.qml")),
                                {{QStringLiteral("root"), QVariant::fromValue<QObject *>(root.get())}},
                                QSize(1200, 760)),
                  nullptr)
            << harness->errors().join('\n').toStdString();

        LiveObjects objects;
        qint64 warmObjects = 0;
        Memory warmMemory;
        const int counted = cycles - warmCycles;
        for (int i = 0; i < warm + counted; ++i) {
            Note *n = notes[i % distinct];
            root->open(n);
            ASSERT_TRUE(waitUntil([&] { return page() && page()->note() == n; }));
            QTest::qWait(1); // a frame of the open page
            if (tasksAndCrafts) {
                for (const NoteDetailTab::Value tab : {NoteDetailTab::tasks, NoteDetailTab::crafts}) {
                    page()->selectTab(tab);
                    ASSERT_TRUE(waitUntil([&] { return page()->selectedTabName() == NoteDetailTab::rawValue(tab); }));
                    QTest::qWait(1);
                }
            }
            root->back();
            ASSERT_TRUE(waitUntil([&] { return !page(); }));
            // What the fixture records (screen views, requests, the stand-in
            // player's list of what it opened) is not the app's.
            noteScreens.clear();
            screens.clear();
            server.clearRequests();
            playback.opened.clear();
            if (i + 1 == warm) {
                settle(harness->engine());
                warmMemory = memoryNow();
                warmObjects = objects.count();
            }
        }
        settle(harness->engine());
        report(name, warmMemory, memoryNow(), counted);
        std::printf("%-34s objects alive: %+lld after %d cycles more\n", "", objects.count() - warmObjects,
                    counted);
    }

    MemoryDefaults themeDefaults;
    FakeColorSchemeSource desktop;
    Theme theme{&themeDefaults, &desktop, [] {
                    return false;
                }};
    std::unique_ptr<QmlHarness> harness;
};

TEST_F(NoteMemory, TheSameTwoNotes) {
    openAndClose("two notes in turn", 2);
}

// Each note opened once: what stays with a note once shown (its connection
// and binding records, its loaded relations) adds up here.
TEST_F(NoteMemory, ADifferentNoteEachTime) {
    openAndClose("a different note each time", cycles);
}

// Each note opened once before the measure, then again: what a note keeps
// once shown is paid once per note, so this stays as flat as two notes in turn.
TEST_F(NoteMemory, EveryNoteASecondTime) {
    openAndClose("every note a second time", cycles, cycles);
}

// Each note opened once on its tasks and then its crafts: the tabs' rows
// follow the tasks and crafts and keep nothing on them once closed.
TEST_F(NoteMemory, ADifferentNoteEachTimeOnItsTasksAndCrafts) {
    openAndClose("a different note, tasks and crafts", cycles, warmCycles, true);
}

// The floor: the least a Qt Quick page made and dropped costs in this engine.
TEST_F(NoteMemory, FloorLoaderWithAList) {
    harness = std::make_unique<QmlHarness>();
    QObject *view =
        harness->loadData(QByteArrayLiteral("import QtQuick\n"
                                            "Item {\n"
                                            "    property alias shown: loader.active\n"
                                            "    Loader {\n"
                                            "        id: loader\n"
                                            "        anchors.fill: parent\n"
                                            "        active: false\n"
                                            "        sourceComponent: ListView {\n"
                                            "            model: 30\n"
                                            "            delegate: Text { text: \"Row \" + index }\n"
                                            "        }\n"
                                            "    }\n"
                                            "}\n"),
                          {}, QSize(1200, 760));
    ASSERT_NE(view, nullptr) << harness->errors().join('\n').toStdString();
    Memory warm;
    for (int i = 0; i < cycles; ++i) {
        view->setProperty("shown", true);
        QTest::qWait(1);
        view->setProperty("shown", false);
        QCoreApplication::processEvents();
        if (i + 1 == warmCycles) {
            settle(harness->engine());
            warm = memoryNow();
        }
    }
    settle(harness->engine());
    report("floor: Loader with a 30-row list", warm, memoryNow());
}

} // namespace
