// The main screens as a user meets them, each beside its floor: a small Qt
// Quick scene of the same kind, built against the same Qt and drawn by the
// same renderer (Qt Quick's software renderer, offscreen) in the same run,
// measured in turns with the screen. Each row reports the screen's figure,
// the floor's and their ratio (the goal in brackets):
//
//   BM_SwitchToAllNotes      All notes of 10,000 notes shown (from the
//                            starred notes) and settled against a
//                            10,000-row ListView shown (≤ 2×)
//   BM_ScrollAllNotes        processor time per wheel notch, and the 95th
//                            percentile of notch-to-frame time, against the
//                            same plain list (≤ 1.5×)
//   BM_OpenAskAIThread       an Ask AI thread of 500 stored messages opened
//                            and settled against 500 wrapped rows shown at
//                            their end (≤ 3×)
//   BM_OpenTranscriptTab     the transcript section of a note of 3,000
//                            passages shown the first time (and again)
//                            against 3,000 wrapped rows (≤ 3×)
//   BM_TypingIntoANoteBody   frames and processor time per key in a text
//                            note's body against a bare TextEdit (≤ 2 frames,
//                            ≤ 2× the processor time)
//
// Processor time is the whole process's, from the action until the window
// has drawn its last frame for it. Run by hand:
//   build/bench/screens_bench --benchmark_repetitions=3
// The home model of the library asks a backend that is not there; its
// network errors in the output are expected.

#include "AccountLibraryFill.h"
#include "BenchHome.h"
#include "account/SessionStoring.h"
#include "ask_ai/AIRepositoryProtocol.h"
#include "ask_ai/AskAIScreenModel.h"
#include "home/AudioImporting.h"
#include "home/HomeViewModel.h"
#include "home/NoteUnlocking.h"
#include "home/ObjectStoreHomeLibraryStore.h"
#include "home/UploadProgressTracker.h"
#include "library/AIConversation.h"
#include "library/AIMessage.h"
#include "library/wire/SegmentDTO.h"
#include "main_window/RootViewModel.h"
#include "main_window/RouteRegistry.h"
#include "note/NoteDetailViewModel.h"
#include "note/NoteDraftKeeper.h"
#include "note/NoteScreenModel.h"
#include "platform/async/ManualClock.h"
#include "platform/core/AppError.h"
#include "platform/core/Paths.h"
#include "platform/defaults/MemoryDefaults.h"
#include "platform/json/Rfc3339.h"
#include "platform/store/Store.h"
#include "platform/ui/FakeColorSchemeSource.h"
#include "platform/ui/Theme.h"
#include "platform/ui/UiKit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QTimer>
#include <QWheelEvent>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <ctime>
#include <memory>

Q_IMPORT_QML_PLUGIN(Corvane_UiPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_MainWindowPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_NotePlugin)
Q_IMPORT_QML_PLUGIN(Corvane_StudyPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_AskAIPlugin)

namespace {

double processMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

void runFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// A window with its scene, counting the frames it draws.
class Scene {
public:
    Scene(QQmlEngine &engine, const QByteArray &qml, const QUrl &url, const QVariantMap &properties,
          QSize size = QSize(1180, 760)) {
        QQmlComponent component(&engine);
        if (qml.isEmpty()) {
            component.loadUrl(url);
        } else {
            component.setData(qml, QUrl(QStringLiteral("qrc:/bench/Floor.qml")));
        }
        m_root.reset(component.createWithInitialProperties(properties));
        if (!m_root) {
            qFatal("%s", qPrintable(component.errorString()));
        }
        if (auto *item = qobject_cast<QQuickItem *>(m_root.get())) {
            m_window = std::make_unique<QQuickWindow>();
            item->setParentItem(m_window->contentItem());
            item->setSize(size);
            m_window->resize(size);
            m_window->show();
        }
        QObject::connect(window(), &QQuickWindow::frameSwapped, window(), [this] {
            ++frames;
            if (m_waitingForFrame) {
                m_latencies.push_back(double(m_sinceEvent.nsecsElapsed()) / 1e6);
                m_waitingForFrame = false;
            }
        });
        settle();
    }
    ~Scene() {
        m_root.reset();
        m_window.reset();
    }

    QQuickWindow *window() const { return m_window.get(); }
    QObject *root() const { return m_root.get(); }
    // The item called `name` in the window's item tree, once it is there.
    QQuickItem *item(const char *name) {
        for (int round = 0; round < 200; ++round) {
            QList<QQuickItem *> pending{m_window->contentItem()};
            while (!pending.isEmpty()) {
                QQuickItem *next = pending.takeFirst();
                if (next->objectName() == QLatin1String(name)) {
                    return next;
                }
                pending.append(next->childItems());
            }
            runFor(50);
        }
        qFatal("no item %s", name);
    }

    // Runs the event loop until no frame came for 150 ms.
    void settle() {
        for (int round = 0; round < 400; ++round) {
            const int before = frames;
            runFor(150);
            if (frames == before) {
                return;
            }
        }
    }
    // Starts timing the next frame from now (for notch-to-frame times).
    void markEvent() {
        m_sinceEvent.start();
        m_waitingForFrame = true;
    }
    std::vector<double> &latencies() { return m_latencies; }

    int frames = 0;

private:
    std::unique_ptr<QObject> m_root;
    std::unique_ptr<QQuickWindow> m_window;
    QElapsedTimer m_sinceEvent;
    bool m_waitingForFrame = false;
    std::vector<double> m_latencies;
};

// Processor time and frames of one action, until the window settles.
struct Cost {
    double ms = 0;
    int frames = 0;
};
template <typename Action> Cost measure(Scene &scene, Action action) {
    const int frames = scene.frames;
    const double start = processMs();
    action();
    scene.settle();
    // The settling wait's own quiet time costs next to nothing.
    return {processMs() - start, scene.frames - frames};
}

// The backend of an Ask AI thread: its messages sent back at later times
// than the stored ones.
struct ThreadBackend : AIRepositoryProtocol {
    QList<AIServerMessage> messages;
    QCoro::Task<AIConversationsListResponse> fetchConversations(qint64, qint64, RequestContext) override {
        co_return AIConversationsListResponse{
            200, true, QStringLiteral("ok"), AIConversationsDataWrapper{{}, {0, {}, 1, {}, 1}}, {}};
    }
    QCoro::Task<AIConversationDetailResponse>
    fetchConversation(qint64 id, qint64, qint64, std::optional<QString>, RequestContext) override {
        co_return AIConversationDetailResponse{
            200,
            true,
            QStringLiteral("ok"),
            AIConversationDetailData{id, QStringLiteral("Long"), {}, {}, {}, messages, {500, {}, 1, {}, 1}},
            {}};
    }
    QCoro::Task<AskAIResponse> ask(AskAIRequest, RequestContext) override { throw AppError(); }
    QCoro::Task<bool> deleteConversation(qint64, RequestContext) override { co_return false; }
};

const QString answerText =
    QStringLiteral("## Launch plan\n"
                   "We agreed on **May 12** for the launch, after the last round of interviews.\n\n"
                   "- Ada owns the *press kit*\n"
                   "- Grace books the venue\n\n"
                   "Details are in [the brief](https://example.com/brief).");

// The app's screens over one account library of 10,000 notes, with a
// text note and an Ask AI thread of 500 messages.
struct App {
    App() {
        Theme::setShared(&theme);
        container = makeBenchAccountLibrary(dir.filePath(QStringLiteral("Library.store")));
        context = std::make_unique<StoreContext>(container);
        addTheNotesAndTheThread();
        store = std::make_unique<ObjectStoreHomeLibraryStore>(*context);
        HomeDependencies deps = benchHomeDependencies(session, defaults, clock, importer, unlocker);
        home = std::make_unique<HomeViewModel>(*store, deps);
        new NoteDraftKeeper(*home, {&defaults, &clock, nullptr}, home.get());
        home->reloadFromLibrary(false, true);
        routes.add(QStringLiteral("note"), QUrl(QStringLiteral("qrc:/Corvane/Note/qml/NoteRoute.qml")));
        NoteScreenDependencies screenDeps;
        screenDeps.defaults = &defaults;
        screenDeps.sleeper = &clock;
        screenDeps.askAISwitch = [] {
            return std::optional<QString>(QStringLiteral("false"));
        };
        screenDeps.screen = [](const QString &, const std::optional<QVariantMap> &) {
        };
        NoteScreenModel::setDefaultDependencies(screenDeps);
        RootDependencies rootDeps;
        rootDeps.routes = &routes;
        rootDeps.clock = &clock;
        rootDeps.sleeper = &clock;
        rootDeps.timeZone = QTimeZone::utc();
        rootDeps.screen = [](const QString &, const std::optional<QVariantMap> &) {
        };
        rootDeps.uploads = &uploads;
        rootDeps.copyText = [](const QString &) {
        };
        rootDeps.askAISwitch = [] {
            return std::optional<QString>(QStringLiteral("false"));
        };
        root = std::make_unique<RootViewModel>(*home, rootDeps);
        UiKit::prepare(engine);
    }
    ~App() {
        NoteScreenModel::setDefaultDependencies({});
        Theme::setShared(nullptr);
    }

    void addTheNotesAndTheThread() {
        const auto base = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
        textNote = new Note;
        textNote->setId(QUuid::createUuid());
        textNote->setTitle(QStringLiteral("Typing here"));
        textNote->setTimestamp(base);
        textNote->setText(QStringLiteral("The body of the note, a few lines long before the typing starts."));
        context->insert(textNote);

        thread = new AIConversation;
        thread->setId(QUuid::createUuid());
        thread->setServerId(11);
        thread->setTitle(QStringLiteral("Long"));
        thread->setCreatedAt(base);
        thread->setLastMessageAt(base);
        context->insert(thread);
        for (int i = 0; i < 500; ++i) {
            const QString role = i % 2 ? QStringLiteral("ASSISTANT") : QStringLiteral("USER");
            const QString text = i % 2 ? answerText : QStringLiteral("Question %1 about the launch?").arg(i);
            auto *message = new AIMessage;
            message->setId(QUuid::createUuid());
            message->setServerId(5000 + i);
            message->setRole(role);
            message->setMessage(text);
            message->setStatus(QStringLiteral("sent"));
            message->setCreatedAt(base.addSecs(60 * i));
            message->setConversation(thread);
            context->insert(message);
            threadBackend.messages.append(
                {5000 + i, role, text, Rfc3339::format(base.addSecs(86400 + 60 * i)), std::nullopt});
        }
        context->save();
    }

    QTemporaryDir dir;
    MemoryDefaults themeDefaults;
    FakeColorSchemeSource desktop;
    Theme theme{&themeDefaults, &desktop, [] {
                    return false;
                }};
    QSharedPointer<StoreContainer> container;
    std::unique_ptr<StoreContext> context;
    std::unique_ptr<ObjectStoreHomeLibraryStore> store;
    Session session;
    MemoryDefaults defaults;
    ManualClock clock;
    NoImporter importer;
    NoUnlocker unlocker;
    UploadProgressTracker uploads;
    RouteRegistry routes;
    std::unique_ptr<HomeViewModel> home;
    std::unique_ptr<RootViewModel> root;
    Note *textNote = nullptr;
    AIConversation *thread = nullptr;
    ThreadBackend threadBackend;
    QQmlEngine engine;
};

App &app() {
    static App shared;
    return shared;
}

// A list of `rows` wrapped text rows, the floor of the lists: made when its
// loader becomes active (as a screen's list is made when the screen shows),
// at its end when `atEnd` is set.
QByteArray plainList(int rows, bool atEnd = false) {
    return QByteArrayLiteral("import QtQuick\n"
                             "Loader {\n"
                             "    objectName: \"floorLoader\"\n"
                             "    active: false\n"
                             "    sourceComponent: ListView {\n"
                             "        objectName: \"floorList\"\n"
                             "        model: ") +
           QByteArray::number(rows) +
           QByteArrayLiteral("\n"
                             "        spacing: 12\n"
                             "        clip: true\n"
                             "        Component.onCompleted: if (") +
           (atEnd ? QByteArrayLiteral("true") : QByteArrayLiteral("false")) +
           QByteArrayLiteral(") positionViewAtEnd()\n"
                             "        delegate: Text {\n"
                             "            required property int index\n"
                             "            width: ListView.view.width - 56\n"
                             "            x: 28\n"
                             "            wrapMode: Text.Wrap\n"
                             "            font.pixelSize: 15\n"
                             "            text: \"Row \" + index + \": a passage long enough to wrap once or "
                             "twice in a window of ordinary width, as notes and answers do.\"\n"
                             "        }\n"
                             "    }\n"
                             "}\n");
}

// Shows the floor's list and settles; hides it again untimed.
Cost showFloor(Scene &floor) {
    const Cost shown = measure(floor, [&] { floor.root()->setProperty("active", true); });
    floor.root()->setProperty("active", false);
    floor.settle();
    return shown;
}

void report(benchmark::State &state, const char *what, double app, double floor) {
    state.counters[std::string(what)] = app;
    state.counters[std::string(what) + "_floor"] = floor;
    state.counters[std::string(what) + "_ratio"] = floor > 0 ? app / floor : 0;
}

void BM_SwitchToAllNotes(benchmark::State &state) {
    App &a = app();
    Scene floor(a.engine, plainList(10'000), {}, {});
    Scene screen(a.engine, {}, QUrl(QStringLiteral("qrc:/Corvane/MainWindow/qml/RootView.qml")),
                 {{QStringLiteral("root"), QVariant::fromValue<QObject *>(a.root.get())}});
    double appMs = 0, floorMs = 0;
    int rounds = 0;
    for (auto _ : state) {
        // From another list (the starred notes): All notes' rows are made anew.
        a.root->select(int(HomeDestination::Kind::pinned));
        screen.settle();
        const Cost s = measure(screen, [&] { a.root->select(int(HomeDestination::Kind::notes)); });
        floorMs += showFloor(floor).ms;
        appMs += s.ms;
        ++rounds;
        state.SetIterationTime(s.ms / 1e3);
    }
    report(state, "cpu_ms", appMs / rounds, floorMs / rounds);
}
BENCHMARK(BM_SwitchToAllNotes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

double percentile95(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    return values.at(std::min(values.size() - 1, size_t(double(values.size()) * 0.95)));
}

void BM_ScrollAllNotes(benchmark::State &state) {
    App &a = app();
    Scene floor(a.engine, plainList(10'000), {}, {});
    floor.root()->setProperty("active", true);
    floor.settle();
    Scene screen(a.engine, {}, QUrl(QStringLiteral("qrc:/Corvane/MainWindow/qml/RootView.qml")),
                 {{QStringLiteral("root"), QVariant::fromValue<QObject *>(a.root.get())}});
    a.root->select(int(HomeDestination::Kind::home));
    a.root->select(int(HomeDestination::Kind::notes));
    screen.settle();
    QQuickItem *list = screen.item("noteListView");
    if (!list->isVisible()) {
        qFatal("All notes is not showing");
    }
    QQuickItem *floorList = floor.item("floorList");
    const auto notch = [](Scene &scene, QQuickItem *target) {
        const QPointF at = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QWheelEvent wheel(at, at, QPoint(0, 0), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        // As a mouse sends them: apart in time (a wheel event's time tells its speed).
        static QElapsedTimer clock;
        if (!clock.isValid()) {
            clock.start();
        }
        wheel.setTimestamp(quint64(clock.elapsed()) + 1);
        scene.markEvent();
        QCoreApplication::sendEvent(scene.window(), &wheel);
    };
    double appMs = 0, floorMs = 0;
    int notches = 0;
    for (auto _ : state) {
        const Cost f = measure(floor, [&] { notch(floor, floorList); });
        const Cost s = measure(screen, [&] { notch(screen, list); });
        floorMs += f.ms;
        appMs += s.ms;
        ++notches;
        state.SetIterationTime(s.ms / 1e3);
    }
    report(state, "cpu_ms_per_notch", appMs / notches, floorMs / notches);
    report(state, "frame_p95_ms", percentile95(screen.latencies()), percentile95(floor.latencies()));
}
BENCHMARK(BM_ScrollAllNotes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(60);

void BM_OpenAskAIThread(benchmark::State &state) {
    App &a = app();
    AskAIScreenDependencies deps;
    deps.context = a.context.get();
    deps.repository = &a.threadBackend;
    deps.upsert = [](StoreContext &, const AIConversationItem &) {
    };
    deps.chat.clock = &a.clock;
    deps.chat.track = [](const AnalyticsEvent &) {
    };
    deps.chat.postAccountChanged = [] {
    };
    deps.timeZone = QTimeZone::utc();
    AskAIScreenModel model(*a.home, nullptr, false, deps);
    Scene floor(a.engine, plainList(500, true), {}, {});
    Scene screen(a.engine, {}, QUrl(QStringLiteral("qrc:/Corvane/AskAI/qml/AskAIView.qml")),
                 {{QStringLiteral("screen"), QVariant::fromValue<QObject *>(&model)}});
    double appMs = 0, floorMs = 0;
    int rounds = 0;
    for (auto _ : state) {
        model.newChat();
        screen.settle();
        const Cost s = measure(screen, [&] {
            auto selecting = model.chat()->select(a.thread);
            Q_UNUSED(selecting);
        });
        floorMs += showFloor(floor).ms;
        appMs += s.ms;
        ++rounds;
        state.SetIterationTime(s.ms / 1e3);
    }
    report(state, "cpu_ms", appMs / rounds, floorMs / rounds);
}
BENCHMARK(BM_OpenAskAIThread)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// A stored transcript of 3,000 passages; each `recording` reads differently,
// so that its text has not been read before in this process.
QString storedTranscript(int recording) {
    QList<SegmentDTO> segments;
    for (int i = 0; i < 3000; ++i) {
        SegmentDTO segment;
        segment.segmentIndex = i;
        segment.startTime = QString::number(i * 3.6, 'f', 2);
        segment.speakerLabel = QStringLiteral("Speaker %1").arg(i % 4);
        segment.text =
            QStringLiteral("Passage %1 of review %2, long enough to wrap once or twice in the tab.")
                .arg(i)
                .arg(recording);
        segments.append(segment);
    }
    return SegmentDTO::transcriptJson(segments);
}

// The transcript section as the note screen makes it when it is chosen: the
// passages decoded, the section made and laid out. Each round opens a
// transcript not read before (as a user meets a note's transcript first),
// then closes it and opens it again (reported as reopen_cpu_ms).
void BM_OpenTranscriptTab(benchmark::State &state) {
    App &a = app();
    Scene floor(a.engine, plainList(3000), {}, {}, QSize(820, 640));
    Scene screen(a.engine,
                 "import QtQuick\n"
                 "import Corvane.Note\n"
                 "Loader {\n"
                 "    property var detail\n"
                 "    property var home\n"
                 "    active: false\n"
                 "    sourceComponent: NoteTranscriptTab { detail: parent.detail; home: parent.home; "
                 "hasAudio: true }\n"
                 "}\n",
                 {}, {{QStringLiteral("home"), QVariant::fromValue<QObject *>(a.home.get())}},
                 QSize(820, 640));
    const auto open = [&](const QString &transcript) {
        NoteDetailViewModel detail(a.clock);
        screen.root()->setProperty("detail", QVariant::fromValue<QObject *>(&detail));
        const Cost s = measure(screen, [&] {
            detail.loadTranscript(transcript);
            screen.root()->setProperty("active", true);
        });
        screen.root()->setProperty("active", false);
        screen.root()->setProperty("detail", QVariant());
        screen.settle();
        return s;
    };
    static int recordings = 0;
    double appMs = 0, reopenMs = 0, floorMs = 0;
    int rounds = 0;
    for (auto _ : state) {
        const QString transcript = storedTranscript(++recordings);
        const Cost s = open(transcript);
        reopenMs += open(transcript).ms;
        floorMs += showFloor(floor).ms;
        appMs += s.ms;
        ++rounds;
        state.SetIterationTime(s.ms / 1e3);
    }
    report(state, "cpu_ms", appMs / rounds, floorMs / rounds);
    report(state, "reopen_cpu_ms", reopenMs / rounds, floorMs / rounds);
}
BENCHMARK(BM_OpenTranscriptTab)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_TypingIntoANoteBody(benchmark::State &state) {
    App &a = app();
    Scene floor(a.engine,
                "import QtQuick\n"
                "Item { TextEdit { objectName: \"floorEdit\"; anchors.fill: parent; anchors.margins: 40;"
                " focus: true; wrapMode: TextEdit.Wrap; font.pixelSize: 17;"
                " text: \"The body of the note, a few lines long before the typing starts.\" } }",
                {}, {});
    Scene screen(a.engine, {}, QUrl(QStringLiteral("qrc:/Corvane/MainWindow/qml/RootView.qml")),
                 {{QStringLiteral("root"), QVariant::fromValue<QObject *>(a.root.get())}});
    a.root->open(a.textNote);
    screen.settle();
    QQuickItem *editor = screen.item("noteBodyEditor");
    QQuickItem *floorEditor = floor.item("floorEdit");
    for (QQuickItem *field : {editor, floorEditor}) {
        field->forceActiveFocus();
        field->setProperty("cursorPosition", field->property("length"));
    }
    screen.settle();
    floor.settle();
    // Straight to the field: only one of the two windows can have the keyboard.
    const auto typeOne = [](QQuickItem *field, int key) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(QChar(key).toLower()));
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(QChar(key).toLower()));
        QCoreApplication::sendEvent(field, &press);
        QCoreApplication::sendEvent(field, &release);
    };
    double appMs = 0, floorMs = 0;
    int appFrames = 0, floorFrames = 0, keys = 0;
    for (auto _ : state) {
        const int key = Qt::Key_A + keys % 26;
        const Cost f = measure(floor, [&] { typeOne(floorEditor, key); });
        const Cost s = measure(screen, [&] { typeOne(editor, key); });
        floorMs += f.ms;
        floorFrames += f.frames;
        appMs += s.ms;
        appFrames += s.frames;
        ++keys;
        state.SetIterationTime(s.ms / 1e3);
    }
    a.root->back();
    report(state, "cpu_ms_per_key", appMs / keys, floorMs / keys);
    report(state, "frames_per_key", double(appFrames) / keys, double(floorFrames) / keys);
}
BENCHMARK(BM_TypingIntoANoteBody)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QTemporaryDir root;
    Paths::setRootForTesting(root.path());
    QApplication application(argc, argv);
    // A focused field's blinking cursor would draw frames of its own.
    QGuiApplication::styleHints()->setCursorFlashTime(0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
