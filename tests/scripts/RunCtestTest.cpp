// The test runner's retry report, run over a small CTest project of its own.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Tests that fail on their first run only (each leaves a marker behind), one
// that always passes and one that always fails.
const char *const kProject = R"(cmake_minimum_required(VERSION 3.16)
project(retries NONE)
enable_testing()
function(first_run_fails name how)
    add_test(NAME ${name} COMMAND sh -c "if [ -e marks/${name} ]; then exit 0; fi; touch marks/${name}; ${how}")
endfunction()
first_run_fails(exits_non_zero "exit 1")
first_run_fails(crashes "kill -SEGV $$")
add_test(NAME always_passes COMMAND true)
add_test(NAME always_fails COMMAND false)
)";

struct ProcessResult {
    int status = -1;
    QString output;
};

class RunCtestTest : public ::testing::Test {
protected:
    void SetUp() override {
        QFile file(m_dir.filePath("CMakeLists.txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kProject);
    }

    QString buildDir() const { return m_dir.filePath("build"); }

    ProcessResult run(const QString &program, const QStringList &arguments, const QString &workingDir) {
        QProcess process;
        process.setWorkingDirectory(workingDir);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        ProcessResult result;
        if (process.waitForFinished(120'000) && process.exitStatus() == QProcess::NormalExit) {
            result.status = process.exitCode();
        }
        result.output = QString::fromUtf8(process.readAll());
        return result;
    }

    // A fresh build of the project and a run of its tests through the runner,
    // with these ctest arguments.
    ProcessResult runTests(const QStringList &ctestArguments) {
        QDir(buildDir()).removeRecursively();
        const ProcessResult configured =
            run(CORVANE_CMAKE_COMMAND, {"-S", m_dir.path(), "-B", buildDir()}, m_dir.path());
        if (configured.status != 0 || !QDir().mkpath(buildDir() + "/marks")) {
            ADD_FAILURE() << "not configured: " << configured.output.toStdString();
            return {};
        }
        return run("bash", QStringList{CORVANE_SCRIPTS_DIR "/run-ctest"} + ctestArguments, buildDir());
    }

    // The names listed under the runner's report, sorted.
    static QStringList reported(const QString &output) {
        const QString heading = "Passed only on their retry (flaky, to be mended):";
        const qsizetype at = output.indexOf(heading);
        if (at < 0) {
            return {};
        }
        QStringList names;
        for (const QString &line : output.mid(at + heading.size()).split('\n')) {
            if (line.startsWith("  - ")) {
                names.append(line.mid(4).trimmed());
            }
        }
        names.sort();
        return names;
    }

    QTemporaryDir m_dir;
};

TEST_F(RunCtestTest, NamesEveryTestThatPassedOnlyOnItsRetry) {
    const QStringList flaky{"crashes", "exits_non_zero"};

    // Every retry passed: success, with the flaky ones named.
    const ProcessResult passing = runTests({"--exclude-regex", "always_fails", "--parallel", "2"});
    EXPECT_EQ(passing.status, 0) << passing.output.toStdString();
    EXPECT_EQ(reported(passing.output), flaky) << passing.output.toStdString();

    // A test that fails twice fails the run and is not among them.
    const ProcessResult failing = runTests({"--parallel", "2"});
    EXPECT_NE(failing.status, 0) << failing.output.toStdString();
    EXPECT_EQ(reported(failing.output), flaky) << failing.output.toStdString();

    // Nothing flaky: no report at all.
    const ProcessResult steady = runTests({"--tests-regex", "always_passes"});
    EXPECT_EQ(steady.status, 0);
    EXPECT_FALSE(steady.output.contains("retry")) << steady.output.toStdString();
}

} // namespace
