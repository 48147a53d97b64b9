#include "platform/owner_auth/MemoryOwnerAuthenticator.h"
#include "platform/owner_auth/PamOwnerAuthenticator.h"

#include "RunSync.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A private PAM configuration: one service file per case, so the check runs
// through real PAM modules without touching /etc/pam.d.
class PamConfig {
public:
    PamConfig() {
        // pam_exec hands the typed password (NUL-terminated) to the script on stdin.
        const QString script = m_dir.filePath(QStringLiteral("check.sh"));
        QFile file(script);
        file.open(QIODevice::WriteOnly);
        file.write("#!/bin/sh\n[ \"$(tr -d '\\000')\" = 'open sesame' ]\n");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_script = script;
    }

    QString dir() const { return m_dir.path(); }

    void service(const QString &name, const QString &authLine) {
        QFile file(m_dir.filePath(name));
        file.open(QIODevice::WriteOnly);
        QString text = authLine + QStringLiteral("\naccount required pam_permit.so\n");
        text.replace(QStringLiteral("%1"), m_script);
        file.write(text.toUtf8());
    }

private:
    QTemporaryDir m_dir;
    QString m_script;
};

struct PamCase {
    const char *name;
    const char *authLine; // empty: no file for the service (nor "other")
    const char *password;
    bool accepted;
};

class PamOwnerAuthenticatorTest : public ::testing::TestWithParam<PamCase> {};

TEST_P(PamOwnerAuthenticatorTest, AnswersWhatThePamStackDecides) {
    const PamCase &c = GetParam();
    PamConfig config;
    if (*c.authLine) {
        config.service(QStringLiteral("corvane-test"), QString::fromUtf8(c.authLine));
    }
    PamOwnerAuthenticator authenticator(
        {QStringLiteral("corvane-test"), QStringLiteral("nobody"), config.dir()});
    EXPECT_EQ(runSync(authenticator.verifyPassword(QString::fromUtf8(c.password))), c.accepted);
}

INSTANTIATE_TEST_SUITE_P(
    Stacks, PamOwnerAuthenticatorTest,
    ::testing::Values(
        PamCase{"Permit", "auth required pam_permit.so", "anything", true},
        PamCase{"Deny", "auth required pam_deny.so", "anything", false},
        PamCase{"RightPassword", "auth required pam_exec.so quiet expose_authtok %1", "open sesame", true},
        PamCase{"WrongPassword", "auth required pam_exec.so quiet expose_authtok %1", "open sesame!", false},
        // An empty password is never offered to PAM, even to a stack that permits all.
        PamCase{"EmptyPassword", "auth required pam_permit.so", "", false},
        // No service file and no "other": PAM cannot answer, which is a refusal.
        PamCase{"NoConfiguration", "", "open sesame", false}),
    [](const auto &testCase) { return std::string(testCase.param.name); });

TEST(PamOwnerAuthenticatorUser, UnknownUserIsRefusedByTheAccountStack) {
    PamConfig config;
    config.service(QStringLiteral("corvane-test"), QStringLiteral("auth required pam_unix.so"));
    PamOwnerAuthenticator authenticator(
        {QStringLiteral("corvane-test"), QStringLiteral("no-such-user-corvane"), config.dir()});
    EXPECT_FALSE(runSync(authenticator.verifyPassword(QStringLiteral("x"))));
    EXPECT_FALSE(PamOwnerAuthenticator::currentUserName().isEmpty());
}

TEST(MemoryOwnerAuthenticatorTest, AcceptsOnlyItsPasswordAndRecordsAttempts) {
    MemoryOwnerAuthenticator authenticator(QStringLiteral("pw"));
    EXPECT_FALSE(runSync(authenticator.verifyPassword(QStringLiteral("nope"))));
    EXPECT_TRUE(runSync(authenticator.verifyPassword(QStringLiteral("pw"))));
    authenticator.setUnavailable(true);
    EXPECT_FALSE(runSync(authenticator.verifyPassword(QStringLiteral("pw"))));
    EXPECT_EQ(authenticator.attempts(), QStringList({"nope", "pw", "pw"}));
}

} // namespace
