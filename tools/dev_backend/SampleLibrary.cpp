/*
 * Supplies the fixed sample data: one user, the tags, the craft types, eight notes and the
 * contents of the files they refer to. Each call builds its result afresh and no state is kept
 * here, so callers may change what they get without affecting the next call. Plain ids and names
 * tie the parts together: a note's tagId points into tags(), a craft's type id into craftTypes(),
 * and an attachment's name has to be one that fileBytes() knows. File contents are made on demand
 * from the name alone, by the helpers at the top, which also build the craft payloads.
 */
#include "SampleLibrary.h"

#include <QBuffer>
#include <QColor>
#include <QDataStream>
#include <QImage>
#include <QtEndian>
#include <cmath>
#include <numbers>

namespace SampleLibrary {

namespace {

// These ids link craftTypes() to the crafts inside notes(); using the constants in both places
// keeps a craft from pointing at the wrong type.
constexpr qint64 flashcardsTypeId = 1;
constexpr qint64 quizTypeId = 2;

QJsonObject flashcards(const QList<QPair<QString, QString>> &cards) {
    QJsonArray array;
    for (const auto &[front, back] : cards) {
        array.append(QJsonObject{{QStringLiteral("front"), front}, {QStringLiteral("back"), back}});
    }
    return {{QStringLiteral("cards"), array}};
}

// One quiz entry in the form notes() writes it; quiz() turns the position of the right answer into
// an option id.
struct Question {
    QString question;
    QStringList options;
    // Zero-based index into options, so it must be at least 0 and below options.size(); quiz()
    // does not check it.
    int correct;
    QString explanation;
};

// Options get the ids "a", "b", "c" from their position, and the right answer is named by the same
// rule, so the two agree as long as both start from 'a'. With three options and correct = 1, the
// ids are a, b, c and correctOptionId is "b". Reordering the options of a question therefore means
// updating its correct index too.
QJsonObject quiz(const QList<Question> &questions) {
    QJsonArray array;
    for (const Question &q : questions) {
        QJsonArray options;
        for (qsizetype i = 0; i < q.options.size(); ++i) {
            options.append(QJsonObject{{QStringLiteral("id"), QString(QChar(char16_t(u'a' + i)))},
                                       {QStringLiteral("text"), q.options.at(i)}});
        }
        array.append(
            QJsonObject{{QStringLiteral("question"), q.question},
                        {QStringLiteral("options"), options},
                        {QStringLiteral("correctOptionId"), QString(QChar(char16_t(u'a' + q.correct)))},
                        {QStringLiteral("explanation"), q.explanation}});
    }
    return {{QStringLiteral("questions"), array}};
}

// Ten seconds of a soft 440 Hz tone, 8 kHz mono 16-bit WAV.
QByteArray toneWav() {
    constexpr int rate = 8000;
    // 8000 × 10 = 80000 samples of two bytes each, so the PCM data takes 160000 bytes.
    constexpr int samples = rate * 10;
    QByteArray pcm;
    pcm.reserve(samples * 2);
    for (int i = 0; i < samples; ++i) {
        // The factors are doubles from the left on, so i / rate is never an integer division. The
        // peak of 1500 lies far inside the 16-bit range of ±32767, which keeps the tone quiet and
        // the cast free of overflow. Sample 1 is 1500 × sin(0.3456), about 508.1, stored as 508.
        const auto value = qint16(1500 * std::sin(2 * std::numbers::pi * 440.0 * i / rate));
        // Low byte first, as WAV expects: 508 is 0x01FC and goes out as FC 01.
        pcm.append(char(value & 0xff));
        pcm.append(char((value >> 8) & 0xff));
    }
    QByteArray wav;
    QDataStream out(&wav, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    // Chunk names go through writeRawData() because operator<< on a string would put a length in
    // front of it and break the header.
    out.writeRawData("RIFF", 4);
    // The RIFF size counts everything after this field: 36 more header bytes plus the data, here
    // 160036. The cast also fixes the width, since QDataStream writes as many bytes as the type
    // has and size() is wider than 32 bits on 64-bit systems.
    out << quint32(36 + pcm.size());
    out.writeRawData("WAVEfmt ", 8);
    // In order: length of the format block (16), PCM (1), one channel, sample rate, bytes per
    // second (16000), bytes per sample frame (2) and bits per sample (16). Changing the rate,
    // channels or sample size means keeping the derived fields in step.
    out << quint32(16) << quint16(1) << quint16(1) << quint32(rate) << quint32(rate * 2) << quint16(2)
        << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(pcm.size());
    out.writeRawData(pcm.constData(), int(pcm.size()));
    return wav;
}

// A small picture of coloured blocks, as PNG.
QByteArray blocksPng() {
    QImage image(320, 200, QImage::Format_RGB32);
    // A new QImage starts with undefined pixels, so the background has to be filled before the
    // blocks are drawn.
    image.fill(QColor(0xf4, 0xf1, 0xea));
    const QColor colours[] = {QColor(0x4a, 0x7b, 0xd0), QColor(0xe0, 0x8a, 0x3c), QColor(0x5c, 0xa8, 0x6b)};
    // Draws three bars on a common base at y = 159, each 75 pixels wide and 35 rows taller than
    // the one before. For i = 1 the bar covers x 125 to 199 and y 91 to 159. A fourth bar would
    // start at x = 315 and run past the 320-pixel width, as well as past the end of colours.
    for (int i = 0; i < 3; ++i) {
        for (int y = 40; y < 160; ++y) {
            for (int x = 30 + i * 95; x < 105 + i * 95; ++x) {
                if (y > 160 - (i + 1) * 35) {
                    image.setPixelColor(x, y, colours[i]);
                }
            }
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The format must be named, as a buffer has no file extension to derive it from.
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

User user() {
    return {1001, QStringLiteral("Sam Sample"), QStringLiteral("sam.sample@example.test")};
}

// The ids are what the notes' tagId values refer to; removing a tag here means changing the notes
// that carry it.
QList<Tag> tags() {
    return {
        {11, QStringLiteral("Work"), QStringLiteral("#4A7BD0")},
        {12, QStringLiteral("Study"), QStringLiteral("#5CA86B")},
        {13, QStringLiteral("Personal"), QStringLiteral("#E08A3C")},
    };
}

// Type 3 is offered in the list, but no sample note holds a craft of that type.
QJsonArray craftTypes() {
    return {
        QJsonObject{{QStringLiteral("id"), flashcardsTypeId},
                    {QStringLiteral("slug"), QStringLiteral("flashcards")},
                    {QStringLiteral("name"), QStringLiteral("Flashcards")},
                    {QStringLiteral("description"), QStringLiteral("Cards to learn the key points")}},
        QJsonObject{{QStringLiteral("id"), quizTypeId},
                    {QStringLiteral("slug"), QStringLiteral("quiz")},
                    {QStringLiteral("name"), QStringLiteral("Quiz")},
                    {QStringLiteral("description"), QStringLiteral("Questions to check what you remember")}},
        QJsonObject{{QStringLiteral("id"), 3},
                    {QStringLiteral("slug"), QStringLiteral("translate")},
                    {QStringLiteral("name"), QStringLiteral("Translate")},
                    {QStringLiteral("description"), QStringLiteral("The note in another language")}},
    };
}

// Each note shows a different state, such as pinned, processing, trashed or locked. Ages are in
// days relative to a reference time, so 0.1 means 2.4 hours ago. The list is not sorted by age:
// the youngest note, 506, comes sixth. Ids of notes, tasks, attachments and crafts all differ and
// stay below 20000, where DevBackend's m_nextId starts.
QList<Note> notes() {
    QList<Note> list;

    Note planning;
    planning.id = 501;
    planning.title = QStringLiteral("Quarterly planning sync");
    planning.summary = QStringLiteral(
        "The team agreed on three goals for the quarter: ship the offline mode, halve the time to first "
        "note, and run two rounds of user interviews. Budget stays flat; hiring waits until the review.");
    planning.text = QStringLiteral(
        "Goals for the quarter\n- Offline mode in the March release\n- Faster first note\n- Two interview "
        "rounds\n\nOpen questions\n- Who owns the interview script?");
    planning.ageInDays = 0.1;
    planning.pinned = true;
    planning.tagId = 11;
    planning.durationSeconds = 1860;
    // Each segment starts where the previous one ends. The transcript stops at 118 of the 1860
    // seconds, and the generated recording lasts only ten, so neither length can be derived from
    // the other.
    planning.segments = {
        {0, 14.5, QStringLiteral("Speaker 1"),
         QStringLiteral("Thanks for joining. Let's go through the goals for the quarter one by one.")},
        {14.5, 41, QStringLiteral("Speaker 2"),
         QStringLiteral("Offline mode is the big one. We think it can land in the March release if we "
                        "freeze the sync format next week.")},
        {41, 63.2, QStringLiteral("Speaker 1"),
         QStringLiteral("Good. Second, the time to first note. Today it is almost a minute.")},
        {63.2, 90, QStringLiteral("Speaker 3"),
         QStringLiteral("We can halve it by uploading while the recording still runs.")},
        {90, 118, QStringLiteral("Speaker 2"),
         QStringLiteral("And we want two rounds of interviews, one early and one after the release.")},
    };
    // The last value of a task is optional; std::nullopt leaves it unset.
    planning.tasks = {
        {7001, QStringLiteral("Freeze the sync format"),
         QStringLiteral("Write down the fields and share them"), false, 2},
        {7002, QStringLiteral("Draft the interview script"), QStringLiteral("Ten questions at most"), false,
         std::nullopt},
        {7003, QStringLiteral("Book the review meeting"), QString(), true, std::nullopt},
    };
    // The name must match one that fileBytes() compares against, or the attachment has no
    // contents.
    planning.attachments = {{8001, QStringLiteral("whiteboard.png"), QStringLiteral("image/png")}};
    list.append(planning);

    Note tides;
    tides.id = 502;
    tides.title = QStringLiteral("Lecture: Tides and the Moon");
    tides.summary = QStringLiteral(
        "Tides come from the difference in the Moon's pull across the Earth. Spring tides happen when Sun "
        "and Moon line up; neap tides when they stand at right angles.");
    tides.text = QStringLiteral(
        "Key ideas\n1. The tidal force is a difference of pulls.\n2. Two bulges, so two high tides a day.\n"
        "3. Spring and neap tides follow the Moon's phases.");
    tides.ageInDays = 1.3;
    tides.tagId = 12;
    tides.durationSeconds = 2710;
    tides.segments = {
        {0, 22, QStringLiteral("Speaker 1"),
         QStringLiteral("Today we look at why the sea rises and falls twice a day.")},
        {22, 51.5, QStringLiteral("Speaker 1"),
         QStringLiteral("The Moon pulls harder on the near side of the Earth than on the far side. That "
                        "difference stretches the oceans into two bulges.")},
        {51.5, 80, QStringLiteral("Speaker 1"),
         QStringLiteral("When the Sun and the Moon line up, their effects add: those are spring tides.")},
    };
    // The payload must have the shape that belongs to the type id: flashcards() for the first
    // craft, quiz() for the second. In the quiz the indexes 1 and 2 become the option ids "b" and
    // "c".
    tides.crafts = {
        {9001, flashcardsTypeId,
         flashcards({{QStringLiteral("What causes the tides?"),
                      QStringLiteral("The difference in the Moon's pull across the Earth.")},
                     {QStringLiteral("How many high tides a day?"), QStringLiteral("Two, one per bulge.")},
                     {QStringLiteral("What is a spring tide?"),
                      QStringLiteral("A large tide when Sun and Moon line up.")}})},
        {9002, quizTypeId,
         quiz({{QStringLiteral("When do neap tides happen?"),
                {QStringLiteral("At full moon"), QStringLiteral("When Sun and Moon stand at right angles"),
                 QStringLiteral("Only in winter")},
                1,
                QStringLiteral("At right angles the Sun's pull partly cancels the Moon's.")},
               {QStringLiteral("Why are there two tidal bulges?"),
                {QStringLiteral("Because of the wind"),
                 QStringLiteral("Because of the Earth's rotation alone"),
                 QStringLiteral("Because the pull differs between near and far side")},
                2,
                QStringLiteral("The near side is pulled more, the far side less, than the centre.")}})},
    };
    tides.tasks = {{7004, QStringLiteral("Review the flashcards"), QString(), false, 1}};
    tides.attachments = {{8002, QStringLiteral("reading-list.txt"), QStringLiteral("text/plain")}};
    list.append(tides);

    Note garden;
    garden.id = 503;
    garden.title = QStringLiteral("Garden club ideas");
    garden.summary =
        QStringLiteral("Ideas for the spring swap: seed library, a compost demo and a kids' corner.");
    garden.text =
        QStringLiteral("Seed library by the gate. Compost demo at eleven. Kids' corner with cress pots.");
    garden.ageInDays = 2.5;
    garden.tagId = 13;
    garden.durationSeconds = 245;
    garden.segments = {{0, 30, QStringLiteral("Speaker 1"),
                        QStringLiteral("A few ideas for the spring swap before I forget them.")}};
    list.append(garden);

    Note standup;
    standup.id = 504;
    standup.title = QStringLiteral("Weekly stand-up");
    standup.summary = QStringLiteral("Everyone is on track; the build machine needs a bigger disk.");
    standup.text = QStringLiteral("On track. Build machine disk is full again.");
    standup.ageInDays = 4.2;
    standup.tagId = 11;
    standup.durationSeconds = 900;
    standup.segments = {{0, 20, QStringLiteral("Speaker 1"), QStringLiteral("Quick round, please.")},
                        {20, 45, QStringLiteral("Speaker 2"),
                         QStringLiteral("The build machine ran out of disk space twice this week.")}};
    standup.tasks = {{7005, QStringLiteral("Order a bigger disk"), QString(), false, 3}};
    list.append(standup);

    Note recipe;
    recipe.id = 505;
    recipe.title = QStringLiteral("Soup recipe voice memo");
    recipe.summary =
        QStringLiteral("A quick lentil soup: onions, carrots, red lentils, stock and a squeeze of lemon.");
    recipe.text = QStringLiteral("Onions, carrots, red lentils, stock. Twenty minutes. Lemon at the end.");
    // A text note: it sets neither a duration nor segments.
    recipe.noteType = QStringLiteral("TEXT");
    recipe.ageInDays = 8;
    recipe.tagId = 13;
    list.append(recipe);

    Note podcast;
    podcast.id = 506;
    podcast.title = QStringLiteral("Podcast outline");
    // Summary and text stay empty while the status is PROCESSING, though the duration is already
    // set.
    podcast.summary = QString();
    podcast.text = QString();
    podcast.status = QStringLiteral("PROCESSING");
    podcast.ageInDays = 0.02;
    podcast.durationSeconds = 420;
    list.append(podcast);

    Note old;
    old.id = 507;
    old.title = QStringLiteral("Old shopping list");
    old.summary = QStringLiteral("Milk, bread, batteries.");
    old.text = QStringLiteral("Milk, bread, batteries.");
    old.noteType = QStringLiteral("TEXT");
    old.ageInDays = 20;
    old.trashed = true;
    list.append(old);

    Note diary;
    diary.id = 508;
    diary.title = QStringLiteral("Private reflections");
    diary.summary = QStringLiteral("A locked note.");
    diary.text = QStringLiteral("Only visible after unlocking.");
    diary.noteType = QStringLiteral("TEXT");
    diary.ageInDays = 12;
    // The flag only marks the note; its summary and text are still filled in for whoever calls
    // notes().
    diary.locked = true;
    list.append(diary);

    return list;
}

// Note 501 gives "recording-501.wav". The prefix and suffix must stay in line with the test in
// fileBytes().
QString recordingFileName(qint64 noteId) {
    return QStringLiteral("recording-%1.wav").arg(noteId);
}

QByteArray fileBytes(const QString &name) {
    if (name == QLatin1String("whiteboard.png")) {
        return blocksPng();
    }
    if (name == QLatin1String("reading-list.txt")) {
        return "Reading list\n- An introduction to ocean tides\n- The Moon and its orbit\n";
    }
    // The part between prefix and suffix is not looked at, so every recording gets the same tone,
    // whether or not a sample note has that id.
    if (name.startsWith(QLatin1String("recording-")) && name.endsWith(QLatin1String(".wav"))) {
        return toneWav();
    }
    // An unknown name yields an empty array rather than an error, so the caller has to test for
    // it.
    return {};
}

// Goes by the ending only, in lower case, and does not check that the file exists; any other name
// counts as text.
QString fileMimeType(const QString &name) {
    if (name.endsWith(QLatin1String(".png"))) {
        return QStringLiteral("image/png");
    }
    if (name.endsWith(QLatin1String(".wav"))) {
        return QStringLiteral("audio/wav");
    }
    return QStringLiteral("text/plain; charset=utf-8");
}

// The bullets are fixed text that repeats facts from notes 501 and 502 whatever is asked, so they
// need changing by hand if those notes change. Trimming comes before the cut, so leading spaces do
// not use up the 200 UTF-16 units quoted from the question.
QString answerTo(const QString &question) {
    return QStringLiteral(
               "This is the **development backend** answering. You asked: *%1*\n\n"
               "From your notes:\n"
               "- The quarterly goals are offline mode, a faster first note and two interview rounds.\n"
               "- Tides come from the difference in the Moon's pull across the Earth.")
        .arg(question.trimmed().left(200));
}

} // namespace SampleLibrary
